// Wildcard matching and directory scans.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform_fixture.h"

namespace vx::test {
namespace {

TEST(WildcardTest, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Letter case does not count and ? takes exactly one character. In *AB*AB against XABYABAB the
  // second star has to take YAB for the last AB to end the name; stopping at the first AB found
  // would leave two letters over.
  const Case cases[] = {
      {"*", "ANYTHING.TXT", true},
      {"*.*", "NODELIST", true},
      {"*.*", "NODELIST.123", true},
      {"NODELIST.*", "NODELIST.123", true},
      {"NODELIST.*", "nodelist.a23", true},
      {"NODELIST.*", "NODELIST", true},       // the bare name too
      {"NODELIST.*", "NODELIST.", true},
      {"NODELIST.*", "NODELIST.1.ARC", true},
      {"NODELIST.*", "NODELISTS", false},
      {"NODELIST.*", "NODELIS", false},
      {"N*.*", "NODEX", true},
      {"*X.*", "A.BX", false},               // the bare-name rule needs a name without a dot
      {"HUB500.A2?", "HUB500.A23", true},
      {"HUB500.A2?", "HUB500.A2", false},
      {"HUB500.A2?", "HUB500.A234", false},
      {"?", "", false},
      {"??.TXT", "AB.txt", true},
      {"*.MSG", "12.msg", true},
      {"*.MSG", "12.MSGX", false},
      {"*AB*AB", "XABYABAB", true},
      {"*AB*AB", "XABYABA", false},
      {"NODELIST.123", "nodelist.123", true},
      {"", "", true},
      {"", "X", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(match_wildcard(c.pattern, c.name), c.match);
  }
}

class FindFilesTest : public PlatformTest {
 protected:
  // Seven plain files, and beside them entries whose names match the patterns but must not be
  // listed: directories, a link to a plain file, a link to nothing, a FIFO.
  void SetUp() override {
    for (const char* name : {"b.txt", "A.TXT", "c.Txt", "NODELIST", "NODELIST.123", "nodelist.a23",
                             "outside.dat"}) {
      tmp.write(std::string("Scan/") + name, name);
    }
    tmp.mkdir("Scan/NODELIST.OLD");
    tmp.mkdir("Scan/D.TXT");
    std::filesystem::create_symlink(tmp.host("Scan/b.txt"), tmp.host("Scan/LINK.TXT"));
    std::filesystem::create_symlink(tmp.host("nowhere"), tmp.host("Scan/DANGLING.TXT"));
    ASSERT_EQ(::mkfifo(tmp.host("Scan/PIPE.TXT").c_str(), 0600), 0);
    // A host name that would turn into a path once joined by the program.
    tmp.write("Scan/..\\OUTSIDE.TXT", "x");
  }
  std::string scan() const { return tmp.program("SCAN"); }
};

TEST_F(FindFilesTest, PlainFilesOnlySortedByUpperCase) {
  Env& env = make_env();
  using Names = std::vector<std::string>;
  EXPECT_EQ(env.find_files(scan(), "*.TXT"), (Names{"A.TXT", "b.txt", "c.Txt"}));
  EXPECT_EQ(env.find_files(scan(), "NODELIST.*"), (Names{"NODELIST", "NODELIST.123", "nodelist.a23"}));
  EXPECT_EQ(env.find_files(scan() + "\\", "nodelist.1??"), (Names{"NODELIST.123"}));
  // Exactly the seven plain files; the name with a backslash in it, one ordinary file name on the
  // host, is left out too, as it would be split into directories in a program path.
  EXPECT_EQ(env.find_files(scan(), "*.*").size(), 7u);
  EXPECT_TRUE(env.find_files(scan(), "NOTHING.*").empty());
  // A directory that does not exist gives an empty list, the same as no match.
  EXPECT_TRUE(env.find_files(tmp.program("NOSUCHDIR"), "*.*").empty());
}

TEST_F(FindFilesTest, CurrentDirectoryAndPatternWithDirectory) {
  Env& env = make_env();
  ASSERT_TRUE(env.change_dir(scan()));
  using Names = std::vector<std::string>;
  EXPECT_EQ(env.find_files("", "*.TXT"), (Names{"A.TXT", "b.txt", "c.Txt"}));
  // With an empty directory the pattern may bring its own; the names come back without it.
  EXPECT_EQ(env.find_files("", scan() + "\\NODELIST"), (Names{"NODELIST"}));
  ASSERT_TRUE(env.change_dir(".."));
  // Works only from the parent directory: SCAN is relative to the emulated current directory,
  // which .. has just moved up.
  EXPECT_EQ(env.find_files("SCAN", "A.*"), (Names{"A.TXT"}));
  EXPECT_EQ(env.find_files("", "scan/outside.*"), (Names{"outside.dat"}));
}

}  // namespace
}  // namespace vx::test
