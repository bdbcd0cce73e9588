// Taking paths apart and putting them together.
#include "fileutil/paths.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Checks the functions that work on path strings alone, with no Env and no files behind them. Two
// parameterized tables drive split_path and build_path, one row per case, and plain tests cover
// the length limits, extension replacement, normal form, trailing separators and the start of the
// last component. Splitting drops the punctuation between the parts and joining has to supply it
// again, so the two tables belong together when either rule changes.
struct SplitCase {
  const char* path;
  const char* drive;
  const char* dir;
  const char* name;
  const char* ext;
};

class SplitPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, GivesEveryPart) {
  const SplitCase& c = GetParam();
  // The "?" marks a part as not written: if split_path skipped an empty part, the comparison with
  // "" would fail.
  std::string drive = "?", dir = "?", name = "?", ext = "?";
  split_path(c.path, &drive, &dir, &name, &ext);
  EXPECT_EQ(drive, c.drive);
  EXPECT_EQ(dir, c.dir);
  EXPECT_EQ(name, c.name);
  EXPECT_EQ(ext, c.ext);
  // The result is the length of the extension after the cut to three characters, so "C:\X.TEXT"
  // gives 3, not 4.
  EXPECT_EQ(get_extension(nullptr, c.path), static_cast<int>(std::string(c.ext).size()));
}

// The drive comes without its colon and the directory without its closing separator, except for a
// root, which stays "\". An extension longer than three characters is cut, as TEXT to TEX.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitPath,
    ::testing::Values(SplitCase{"C:\\NET\\NODELIST.123", "C", "\\NET", "NODELIST", "123"},
                      SplitCase{"\\NODELIST.123", "", "\\", "NODELIST", "123"},
                      SplitCase{"C:NODELIST", "C", "", "NODELIST", ""},
                      SplitCase{"..\\X", "", "..", "X", ""},
                      SplitCase{"C:\\X.TEXT", "C", "\\", "X", "TEX"},
                      SplitCase{"C:\\NET\\", "C", "\\NET", "", ""},
                      // The extension begins at the first dot of the last component.
                      SplitCase{"NODELIST.123.ARC", "", "", "NODELIST", "123"},
                      SplitCase{"d:\\A.B\\NAME.", "d", "\\A.B", "NAME", ""},
                      // A forward slash separates too; the later separator counts.
                      SplitCase{"C:/NET\\IN/NODELIST.A23", "C", "/NET\\IN", "NODELIST", "A23"}));

TEST(SplitPathTest, PartsNotAskedForAreLeftAlone) {
  std::string ext;
  split_path("C:\\NET\\NODELIST.123", nullptr, nullptr, nullptr, &ext);
  EXPECT_EQ(ext, "123");
  std::string name;
  EXPECT_EQ(get_extension(&name, "C:\\NET\\NODELIST"), 0);
  EXPECT_EQ(name, "");
}

TEST(SplitPathTest, LongPartsAreCutAt255) {
  std::string dir(300, 'D');
  std::string name(300, 'N');
  std::string d, n;
  split_path("\\" + dir + "\\" + name + ".EXT", nullptr, &d, &n, nullptr);
  // The leading backslash counts toward the 255, which leaves room for 254 of the 300 letters.
  EXPECT_EQ(d, "\\" + std::string(254, 'D'));
  EXPECT_EQ(n, std::string(255, 'N'));
}

struct BuildCase {
  const char* drive;
  const char* dir;
  const char* name;
  const char* ext;
  const char* expected;
};

class BuildPath : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildPath, Joins) {
  const BuildCase& c = GetParam();
  EXPECT_EQ(build_path(c.drive, c.dir, c.name, c.ext), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, BuildPath,
    ::testing::Values(BuildCase{"", "C:\\OUT", "NODELIST", "123", "C:\\OUT\\NODELIST.123"},
                      BuildCase{"", "", "*", "MSG", "*.MSG"},
                      // No second separator, no second dot.
                      BuildCase{"", "C:\\OUT\\", "NODELIST", ".A23", "C:\\OUT\\NODELIST.A23"},
                      BuildCase{"", "C:/OUT/", "NODELIST", "", "C:/OUT/NODELIST"},
                      BuildCase{"", "", "NODELIST.", "123", "NODELIST.123"},
                      // A bare drive as the directory gets a backslash.
                      BuildCase{"", "C:", "X", "", "C:\\X"},
                      // Only the first character of the drive counts; no case change.
                      BuildCase{"cx", "net", "a", "b", "c:net\\a.b"}));

TEST(BuildPathTest, CutsAt255Characters) {
  std::string dir(300, 'D');
  EXPECT_EQ(build_path("", dir, "NAME", "EXT"), std::string(255, 'D'));
  // A cut directory gets no separator, and nothing after it fits.
  EXPECT_EQ(build_path("C", dir, "NAME", "EXT"), "C:" + std::string(253, 'D'));
  // The budget runs out in the middle of the extension.
  std::string name(252, 'N');
  // 252 letters, the dot and two letters of the extension make exactly 255; the final T is lost.
  EXPECT_EQ(build_path("", "", name, "EXT"), name + ".EX");
}

// The path is expected back with its colon, separators and dot, which the split parts do not
// carry. A path without an extension, such as "C:NODELIST", gains the dot together with the new
// one.
TEST(ReplaceExtension, RestoresTheSeparatorAndTheDot) {
  EXPECT_EQ(replace_extension("C:\\NET\\NODELIST.123", "$$$"), "C:\\NET\\NODELIST.$$$");
  EXPECT_EQ(replace_extension("C:NODELIST", "CTL"), "C:NODELIST.CTL");
  EXPECT_EQ(replace_extension("\\NODELIST.123", "A23"), "\\NODELIST.A23");
  EXPECT_EQ(replace_extension("..\\X.1", "2"), "..\\X.2");
}

TEST(ReplaceExtension, EmptyExtensionDropsTheDot) {
  EXPECT_EQ(replace_extension("C:\\NET\\NODELIST.123", ""), "C:\\NET\\NODELIST");
  // A dot with nothing after it goes as well, so no name is left ending in a bare dot.
  EXPECT_EQ(replace_extension("NODELIST.", ""), "NODELIST");
}

TEST(ReplaceExtension, LongPathIsCut) {
  // This makes 3 + 300 + 4 = 307 characters. The result must equal the start of the old path, so
  // the new extension is lost in the cut without an error.
  std::string path = "C:\\" + std::string(300, 'X') + ".123";
  std::string out = replace_extension(path, "A23");
  EXPECT_EQ(out.size(), kMaxPath);
  EXPECT_EQ(out, path.substr(0, kMaxPath));
}

TEST(NormalForm, BackslashesAndUpperCase) {
  std::string p = "c:/net/inbound\\Nodelist.a23";
  // Letter case survives to_backslashes, as "Nodelist.a23" shows; normalize_path changes the
  // separators and the case.
  EXPECT_EQ(to_backslashes(p), "c:\\net\\inbound\\Nodelist.a23");
  EXPECT_EQ(normalize_path(p), "C:\\NET\\INBOUND\\NODELIST.A23");
  std::string other = "\xe4/x";  // bytes outside ASCII stay as they are
  EXPECT_EQ(normalize_path(other), "\xe4\\X");
}

TEST(TrailingSeparator, Strip) {
  // A root keeps its separator because "C:" without it would mean the current directory of the
  // drive. "C:X\" is no root, so it loses its own.
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"C:\\NET\\", "C:\\NET"}, {"C:\\", "C:\\"},     {"\\", "\\"},
               {"NET/", "NET"},          {"C:\\NET", "C:\\NET"}, {"C:X\\", "C:X"},
               {"", ""},                 {"C:", "C:"}};
  for (const auto& c : cases) {
    std::string p = c.in;
    strip_trailing_separator(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
}

TEST(TrailingSeparator, Add) {
  // An empty path stays empty: a separator would turn the current directory into the root. A
  // separator already there, of either kind, is not doubled.
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"C:\\NET", "C:\\NET\\"}, {"C:\\", "C:\\"}, {"NET/", "NET/"}, {"C:", "C:\\"}};
  for (const auto& c : cases) {
    std::string p = c.in;
    add_trailing_separator(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
}

// The result is an index into the path, 0 when there is no separator or colon. A path that ends in
// a separator gives its own length: "C:\NET\" has 7 characters and gives 7, an empty last
// component.
TEST(LastComponent, AfterTheLastSeparatorOrColon) {
  EXPECT_EQ(last_component("C:\\NET\\NODELIST.123"), 7u);
  EXPECT_EQ(last_component("C:NODELIST"), 2u);
  EXPECT_EQ(last_component("a/b\\c/d"), 6u);
  EXPECT_EQ(last_component("NODELIST"), 0u);
  EXPECT_EQ(last_component("C:\\NET\\"), 7u);
}

}  // namespace
}  // namespace vx
