// Outside programs and the archiver: no shell in between, exit statuses,
// where their output goes, the archiver's words, and extraction that lets
// only plain files through.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/archive_format.h"
#include "platform_fixture.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

class RunProgramTest : public PlatformTest {
 protected:
  void SetUp() override {
    tmp.mkdir("Out");
    tmp.mkdir("In");
  }

  // A stand-in that records its arguments (one a line) and its working
  // directory, runs extra, and ends with status.
  std::string recorder(int status, const std::string& extra = "") {
    return script("recorder.sh", "pwd -P > '" + tmp.host("cwd.txt") + "'\nprintf '%s\\n' \"$@\" > '" +
                                     tmp.host("args.txt") + "'\n" + extra + "exit " +
                                     std::to_string(status) + "\n");
  }

  std::vector<std::string> lines(const std::string& name) const {
    std::vector<std::string> found;
    if (!tmp.exists(name)) return found;
    std::istringstream in(tmp.read(name));
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
  }

  // Names in a host directory, sorted.
  std::vector<std::string> listing(const std::string& rel) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.host(rel))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  static bool have_arc() { return fs::exists("/usr/bin/arc") || fs::exists("/usr/local/bin/arc"); }
};

TEST_F(RunProgramTest, ExitStatuses) {
  Env& env = make_env();
  EXPECT_EQ(env.run_program("vorlix-no-such-program", {}), 127);
  EXPECT_EQ(env.run_program(tmp.host("Out"), {}), 127);  // a directory
  EXPECT_EQ(env.run_program("sh", {"-c", "exit 3"}), 3);
  EXPECT_EQ(env.run_program("sh", {"-c", "kill -TERM $$"}), 128 + 15);
  EXPECT_EQ(env.run_program("true", {}), 0);
}

TEST_F(RunProgramTest, OutputGoesToStandardErrorAndInputIsEmpty) {
  Env& env = make_env();
  EXPECT_EQ(env.run_program("sh", {"-c", "echo to-out; echo to-err >&2; cat"}), 0);
  EXPECT_EQ(out.data(), "");
  EXPECT_EQ(err.data(), "to-out\nto-err\n");
}

TEST_F(RunProgramTest, ArgumentsArriveAsTheyAreWithoutAShell) {
  tmp.mkdir("Dir");
  Env& env = make_env();
  const std::vector<std::string> args = {
      "a;touch " + tmp.host("X"), "$(touch " + tmp.host("Y") + ")", "`touch " + tmp.host("Z") + "`",
      "two words", "*", "", tmp.program("DIR\\FILE.TXT")};
  EXPECT_EQ(env.run_program(recorder(0), args), 0);
  std::vector<std::string> expected(args.begin(), args.end() - 1);
  expected.push_back(tmp.host("Dir/FILE.TXT"));  // a program path arrives as a host path
  EXPECT_EQ(lines("args.txt"), expected);
  EXPECT_FALSE(tmp.exists("X"));
  EXPECT_FALSE(tmp.exists("Y"));
  EXPECT_FALSE(tmp.exists("Z"));
}

TEST_F(RunProgramTest, ArchiverWordsReachTheStandIn) {
  arc_.set(recorder(5));
  make_env();
  const std::string hostile = "a;touch X $(touch Y)";
  struct Case {
    bool move;
    const char* variant;
    std::string archive;
    std::string file;
    std::vector<std::string> recorded;
  };
  const Case cases[] = {
      {false, "5", tmp.program("OUT\\NODELIST.A23"), tmp.program("OUT\\") + hostile,
       {"A5", tmp.host("Out/NODELIST.A23"), tmp.host("Out/") + hostile}},
      {true, "", tmp.program("OUT\\NODEDIFF.A23"), tmp.program("OUT\\NODEDIFF.123"),
       {"M", tmp.host("Out/NODEDIFF.A23"), tmp.host("Out/NODEDIFF.123")}},
      {false, "6", "c:" + tmp.program("OUT\\X.A01").substr(2), tmp.program("OUT\\X.001"),
       {"A6", tmp.host("Out/X.A01"), tmp.host("Out/X.001")}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(pack('A', c.archive, {c.file}, c.move, nullptr, c.variant));  // the stand-in's status counts
    EXPECT_EQ(lines("args.txt"), c.recorded);
  }
  EXPECT_FALSE(tmp.exists("X"));
  EXPECT_FALSE(tmp.exists("Out/X"));
  // A packing without a file runs nothing.
  fs::remove(tmp.host("args.txt"));
  EXPECT_FALSE(pack('A', tmp.program("OUT\\X.A01"), {}, false));
  EXPECT_FALSE(tmp.exists("args.txt"));
}

TEST_F(RunProgramTest, ExtractionByStandInRunsInAPrivateDirectory) {
  arc_.set(recorder(0, "echo unpacked > NODELIST.123\n"));
  tmp.write("In/HUB.A23", "archive");
  make_env();
  ASSERT_TRUE(unpack('A', tmp.program("IN\\HUB.A23"), tmp.program("IN"), "*.*").ok());
  auto args = lines("args.txt");
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "EW");
  EXPECT_EQ(args[1], tmp.host("In/HUB.A23"));
  const std::string cwd = lines("cwd.txt").at(0);
  EXPECT_EQ(args[2], cwd + "/*.*");
  EXPECT_EQ(cwd.rfind(tmp.host("In/"), 0), 0u) << cwd;  // below the receiving directory
  EXPECT_NE(cwd, tmp.host("In"));
  // The archive is taken with its members: it never stands beside them.
  EXPECT_EQ(listing("In"), (std::vector<std::string>{"NODELIST.123"}));
  EXPECT_EQ(tmp.read("In/NODELIST.123"), "unpacked\n");
}

TEST_F(RunProgramTest, HostileExtractionDeliversOnlyPlainFiles) {
  tmp.write("secret.txt", "secret");
  tmp.write("In/good.123", "old");
  fs::create_symlink(tmp.host("secret.txt"), tmp.host("In/link2.txt"));
  tmp.mkdir("In/sub2.txt");
  const std::string s = tmp.host("secret.txt");
  arc_.set(recorder(0,
                    "echo new > GOOD.123\n"
                    "echo escaped > ../escape\n"
                    "ln -s '" + s + "' LINK.TXT\n"
                    "echo replaced > LINK2.TXT\n"
                    "echo replaced > SUB2.TXT\n"
                    "mkdir SUB && echo inner > SUB/INNER.TXT && chmod 000 SUB\n"
                    "ln '" + s + "' HARD.TXT\n"
                    "echo x > '..\\EVIL.TXT'\n"
                    "mkfifo PIPE.TXT\n"));
  make_env();
  // Nothing the archiver left is taken: what cannot be refuses it all.
  const UnpackResult hostile = unpack('A', tmp.program("UP.A23"), tmp.program("IN"), "*.*");
  ASSERT_TRUE(hostile.is_refused());
  EXPECT_EQ(hostile.sentence, "It holds \"..\\EVIL.TXT\"; only files *.* may be in it.");
  EXPECT_EQ(listing("In"), (std::vector<std::string>{"good.123", "link2.txt", "sub2.txt"}));
  EXPECT_EQ(tmp.read("In/good.123"), "old");  // a file that is there is never replaced
  EXPECT_TRUE(fs::is_symlink(tmp.host("In/link2.txt")));
  EXPECT_TRUE(fs::is_directory(tmp.host("In/sub2.txt")));
  EXPECT_EQ(tmp.read("secret.txt"), "secret");
  EXPECT_FALSE(tmp.exists("escape"));
  EXPECT_FALSE(tmp.exists("In/escape"));
}

// Only files of the target's pattern come out, and none over a file of the
// same name: one submitter's archive cannot bring in or replace another's.
// A member of another name refuses the archive whole, and says which.
TEST_F(RunProgramTest, ExtractionTakesOnlyNewFilesOfItsPattern) {
  arc_.set(recorder(0, "echo hub > hub500.077\necho forged > HUB500.TXT\n"));
  tmp.write("In/HUB500.txt", "waiting upload");
  tmp.write("In/HUB500.A23", "archive");
  make_env();
  ASSERT_TRUE(unpack('A', tmp.program("IN\\HUB500.A23"), tmp.program("IN"), "HUB500.*").ok());
  EXPECT_EQ(listing("In"), (std::vector<std::string>{"HUB500.txt", "hub500.077"}));
  EXPECT_EQ(tmp.read("In/HUB500.txt"), "waiting upload");
  EXPECT_EQ(tmp.read("In/hub500.077"), "hub\n");

  struct Case {
    const char* name;
    std::string script;
    std::string refusal;
  };
  const Case cases[] = {
      {"another name", "echo hub > HUB500.078\necho forged > NODE77.TXT\n",
       "It holds \"NODE77.TXT\"; only files HUB500.* may be in it."},
      {"a directory", "echo hub > HUB500.078\nmkdir HUB500.SUB\n", "It holds \"HUB500.SUB\", which is not a plain file."},
      {"a link", "echo hub > HUB500.078\nln -s HUB500.078 HUB500.LNK\n",
       "It holds \"HUB500.LNK\", which is not a plain file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arc_.set(recorder(0, c.script));
    make_env();
    const UnpackResult refused = unpack('A', tmp.program("IN\\HUB500.A23"), tmp.program("IN"), "HUB500.*");
    EXPECT_TRUE(refused.is_refused());
    EXPECT_EQ(refused.sentence, c.refusal);
    EXPECT_EQ(listing("In"), (std::vector<std::string>{"HUB500.txt", "hub500.077"}));
  }
}

// More than 64 members or more than 64 MB unpacked: nothing is unpacked.
// The real arc's listing is read first; what a stand-in leaves is counted,
// and a file written beyond the limit ends the archiver.
TEST_F(RunProgramTest, ExtractionLimits) {
  struct Case {
    const char* name;
    std::string script;
    std::string reason;  // "" unpacked
  };
  const std::string over = "too many files or too large";
  const Case cases[] = {
      {"64 members", "i=0; while [ $i -lt 64 ]; do echo x > F$i; i=$((i+1)); done\n", ""},
      {"65 members", "i=0; while [ $i -lt 65 ]; do echo x > F$i; i=$((i+1)); done\n", over},
      {"64 MB in two files", "truncate -s 32M A; truncate -s 32M B\n", ""},
      {"more than 64 MB in two files", "truncate -s 32M A; truncate -s 33M B\n", over},
      {"one file beyond 64 MB", "head -c 67108865 /dev/zero > A\n", over},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp.host("In"));
    tmp.mkdir("In");
    arc_.set(recorder(0, c.script));
    tmp.write("Out/X.A23", "archive");
    make_env();
    const UnpackResult result = unpack('A', tmp.program("OUT\\X.A23"), tmp.program("IN"), "*.*");
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.ok(), c.reason.empty());
    EXPECT_EQ(listing("In").empty(), !c.reason.empty());
  }
}

TEST_F(RunProgramTest, RealArcBombIsNotUnpacked) {
  if (!have_arc()) GTEST_SKIP() << "arc is not installed";
  // One member stored as 8 bytes whose header states 200 MB unpacked.
  auto le = [](unsigned long v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string name("BOMB.123\0\0\0\0\0", 13);
  tmp.write("In/BOMB.A23", std::string("\x1A\x02") + name + le(8, 4) + le(0, 4) + le(0, 2) +
                               le(200UL * 1024 * 1024, 4) + "zeros..." + std::string("\x1A\0", 2));
  make_env();
  EXPECT_EQ(unpack('A', tmp.program("IN\\BOMB.A23"), tmp.program("IN"), "*.*").reason,
            "too many files or too large");
  EXPECT_EQ(listing("In"), std::vector<std::string>{"BOMB.A23"});
}

TEST_F(RunProgramTest, FailedExtractionMovesNothing) {
  arc_.set(recorder(2, "echo partial > NODELIST.123\n"));
  make_env();
  const UnpackResult failed = unpack('A', tmp.program("IN\\HUB.A23"), tmp.program("IN"), "*.*");
  EXPECT_TRUE(failed.is_refused());  // the archiver's own refusal, whatever its status
  EXPECT_EQ(failed.reason, "the archiver failed");
  EXPECT_TRUE(listing("In").empty());
  // A receiving directory that does not exist.
  EXPECT_FALSE(unpack('A', tmp.program("IN\\HUB.A23"), tmp.program("NONE"), "*.*").ok());
}

TEST_F(RunProgramTest, RealArcAddMoveExtract) {
  if (!have_arc()) GTEST_SKIP() << "arc is not installed";
  tmp.write("Out/nodelist.123", "list\r\n");
  tmp.write("Out/NodeDiff.123", "diff\r\n");
  make_env();
  ASSERT_TRUE(pack('A', tmp.program("OUT\\NODELIST.A23"), {tmp.program("OUT\\NODELIST.123")}, false, nullptr, "5"));
  EXPECT_TRUE(tmp.exists("Out/NODELIST.A23"));
  EXPECT_TRUE(tmp.exists("Out/nodelist.123"));  // added, still there
  ASSERT_TRUE(pack('A', tmp.program("OUT\\NODELIST.A23"), {tmp.program("OUT\\NODEDIFF.123")}, true));
  EXPECT_FALSE(tmp.exists("Out/NodeDiff.123"));  // moved into the archive
  EXPECT_EQ(out.data(), "");                     // arc's chatter is not progress output

  ASSERT_TRUE(unpack('A', tmp.program("OUT\\NODELIST.A23"), tmp.program("IN"), "*.*").ok());
  EXPECT_EQ(listing("In"), (std::vector<std::string>{"NodeDiff.123", "nodelist.123"}));
  EXPECT_EQ(tmp.read("In/nodelist.123"), "list\r\n");
  EXPECT_EQ(tmp.read("In/NodeDiff.123"), "diff\r\n");
}

TEST_F(RunProgramTest, RealArcInDeepDirectories) {
  // arc refuses arguments longer than about 90 characters; coordinators keep
  // their lists wherever they like.
  if (!have_arc()) GTEST_SKIP() << "arc is not installed";
  const std::string deep = std::string(70, 'd') + "/" + std::string(60, 'e');
  tmp.write(deep + "/OUT/NODELIST.123", "list\r\n");
  tmp.write(deep + "/SRC/NODEDIFF.123", "diff\r\n");
  tmp.mkdir(deep + "/IN");
  make_env();
  const std::string out_dir = tmp.program(deep + "/OUT");
  ASSERT_TRUE(pack('A', out_dir + "\\NODELIST.A23", {out_dir + "\\NODELIST.123"}, false));
  ASSERT_TRUE(pack('A', out_dir + "\\NODELIST.A23", {tmp.program(deep + "/SRC/NODEDIFF.123")}, true));
  EXPECT_FALSE(tmp.exists(deep + "/SRC/NODEDIFF.123"));
  ASSERT_TRUE(unpack('A', out_dir + "\\NODELIST.A23", tmp.program(deep + "/IN"), "*.*").ok())
      << err.data();
  EXPECT_EQ(tmp.read(deep + "/IN/NODELIST.123"), "list\r\n");
  EXPECT_EQ(tmp.read(deep + "/IN/NODEDIFF.123"), "diff\r\n");
}

TEST_F(RunProgramTest, RealArcFailuresAreReported) {
  if (!have_arc()) GTEST_SKIP() << "arc is not installed";
  tmp.write("In/BAD.A23", "not an archive");
  make_env();
  // arc itself says 0 when asked to add a file that is not there.
  EXPECT_FALSE(pack('A', tmp.program("OUT\\X.A23"), {tmp.program("OUT\\NONE.123")}, false));
  EXPECT_FALSE(tmp.exists("Out/X.A23"));
  EXPECT_FALSE(unpack('A', tmp.program("IN\\BAD.A23"), tmp.program("IN"), "*.*").ok());
  EXPECT_EQ(listing("In"), (std::vector<std::string>{"BAD.A23"}));
}

TEST_F(RunProgramTest, RealArcWithDuplicateOrEscapingNames) {
  if (!have_arc()) GTEST_SKIP() << "arc is not installed";
  tmp.write("Out/nodelist.123", "list\r\n");
  make_env();
  ASSERT_TRUE(pack('A', tmp.program("OUT\\ONE.A23"), {tmp.program("OUT\\NODELIST.123")}, false));
  std::string one = tmp.read("Out/ONE.A23");
  ASSERT_GE(one.size(), 17u);
  ASSERT_EQ(one.substr(one.size() - 2), std::string("\x1A\0", 2));
  const std::string entry = one.substr(0, one.size() - 2);

  // The same name twice: arc would ask on its (empty) input forever, and
  // with "o" the later member would replace the earlier; it is refused.
  tmp.write("In/TWICE.A23", entry + entry + std::string("\x1A\0", 2));
  EXPECT_EQ(unpack('A', tmp.program("IN\\TWICE.A23"), tmp.program("IN"), "*.*").sentence,
            "It holds a file name twice.");
  EXPECT_FALSE(tmp.exists("In/nodelist.123"));

  // A stored name that climbs out.
  std::string climbing = entry;
  climbing.replace(2, 13, std::string("../ESCAPE\0\0\0\0", 13));
  tmp.write("In/CLIMB.A23", climbing + std::string("\x1A\0", 2));
  (void)unpack('A', tmp.program("IN\\CLIMB.A23"), tmp.program("IN"), "*.*");
  EXPECT_FALSE(tmp.exists("ESCAPE"));
  EXPECT_FALSE(tmp.exists("In/ESCAPE"));
  EXPECT_EQ(listing("In"), (std::vector<std::string>{"CLIMB.A23", "TWICE.A23"}));
}

}  // namespace
}  // namespace vx::test
