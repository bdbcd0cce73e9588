// make install, and the two manual pages it installs: they render without a
// single warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::run_process;
using test::TempDir;

const std::string kSource = VORLIX_SOURCE_DIR;

TEST(Install, DestdirAndPrefixPlaceTheProgramAndBothPages) {
  TempDir dest;
  // make puts DESTDIR in front of PREFIX, so the program lands in <dest>/opt/vorlix/bin and the
  // real /opt stays untouched.
  const auto r = run_process("/usr/bin/make", {"-s", "-C", kSource, "install", "DESTDIR=" + dest.path().string(),
                                               "PREFIX=/opt/vorlix", "VORLIX_BIN=" + test::vorlix_binary()},
                             dest.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const fs::path root = dest.path() / "opt/vorlix";
  const fs::path bin = root / "bin/vorlix";
  ASSERT_TRUE(fs::is_regular_file(bin));
  // The mode is octal and compared exactly: a missing or an extra permission bit fails.
  EXPECT_EQ(fs::status(bin).permissions(), static_cast<fs::perms>(0755));
  // Both pages must arrive byte for byte as they are in the source tree.
  EXPECT_EQ(dest.read("opt/vorlix/share/man/man1/vorlix.1"), test::read_file(kSource + "/docs/man/vorlix.1"));
  EXPECT_EQ(dest.read("opt/vorlix/share/man/man5/vorlix.ctl.5"),
            test::read_file(kSource + "/docs/man/vorlix.ctl.5"));
  // The installed program runs.
  const auto version = run_process(bin.string(), {"--version"}, dest.path().string());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Vorlix 1.00\n");
}

class ManualPage : public ::testing::TestWithParam<const char*> {};

TEST_P(ManualPage, RendersWithoutWarnings) {
  const std::string page = kSource + "/docs/man/" + GetParam();
  // A missing groff fails the test rather than skipping it; man, further down, is optional.
  ASSERT_TRUE(fs::exists("/usr/bin/groff")) << "groff is missing: scripts/deps.sh test installs it";
  // -ww turns on all warnings and -z drops the formatted page. Warnings alone need not change the
  // exit status, so standard error must be empty too.
  const auto groff = run_process("/usr/bin/groff", {"-ww", "-man", "-Tutf8", "-z", page}, kSource);
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.err, "");
  if (fs::exists("/usr/bin/man")) {
    // -l reads the page as a local file, not from the installed manuals; cat as the pager keeps
    // the run from waiting for a key.
    const auto man = run_process("/usr/bin/man", {"-l", page}, kSource, {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("NAME"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, ::testing::Values("vorlix.1", "vorlix.ctl.5"),
                         [](const auto& case_info) {
                           std::string name = case_info.param;
                           // Test names may hold only letters, digits and underscores:
                           // vorlix.ctl.5 becomes vorlix_ctl_5.
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace vx
