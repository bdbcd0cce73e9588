// Directory scans by pattern.
#include "fileutil/dir_scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/env.h"
#include "platform/stream.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

// Runs directory scans over a small temporary tree through a POSIX Env and compares the names that
// come back, order included. SetUp fills the tree and then builds the Env; scan_all takes one scan
// from scan_first through scan_next to scan_end and collects its names. The tests differ in how
// they split the place to look between directory and pattern.
class DirScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.write("in/NODELIST.123", "a");
    tmp.write("in/nodelist.a23", "b");
    tmp.write("in/NODELIST", "c");
    tmp.write("in/OTHER.123", "d");
    tmp.mkdir("in/NODELIST.OLD");
    env = make_posix_env(&out, &err);
  }

  std::vector<std::string> scan_all(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> names;
    DirScan scan;
    for (const std::string* n = scan_first(*env, scan, dir, pattern); n; n = scan_next(scan))
      names.push_back(*n);
    scan_end(scan);
    return names;
  }

  test::TempDir tmp;
  MemoryStream out, err;
  std::unique_ptr<Env> env;
};

TEST_F(DirScanTest, FindsFilesButNotDirectories) {
  // The pattern ignores letter case and also takes the name without an extension; NODELIST.OLD
  // matches too but is a directory.
  std::vector<std::string> expected = {"NODELIST", "NODELIST.123", "nodelist.a23"};
  EXPECT_EQ(scan_all(tmp.program("IN"), "NODELIST.*"), expected);
  // A directory given with its separator, and a pattern that brings its own.
  EXPECT_EQ(scan_all(tmp.program("IN\\"), "NODELIST.*"), expected);
  EXPECT_EQ(scan_all("", tmp.program("IN\\NODELIST.*")), expected);
}

TEST_F(DirScanTest, EmptyDirectoryIsTheCurrentOne) {
  ASSERT_TRUE(env->change_dir(tmp.program("IN")));
  EXPECT_EQ(scan_all("", "*.123"), (std::vector<std::string>{"NODELIST.123", "OTHER.123"}));
}

TEST_F(DirScanTest, NothingFound) {
  EXPECT_TRUE(scan_all(tmp.program("IN"), "*.MSG").empty());
  EXPECT_TRUE(scan_all(tmp.program("MISSING"), "*").empty());
  DirScan scan;
  EXPECT_EQ(find_first_match(*env, scan, tmp.program("IN"), "HUB500.*"), nullptr);
}

TEST_F(DirScanTest, FindFirstMatchKeepsTheName) {
  DirScan scan;
  DirScan* found = find_first_match(*env, scan, tmp.program("IN"), "NODELIST.?2?");
  ASSERT_EQ(found, &scan);
  EXPECT_EQ(scan.found_name, "NODELIST.123");
  scan_end(scan);
  // nodelist.a23 would match "?2?" as well, so the null comes from scan_end, not from a lack of
  // further names.
  EXPECT_EQ(scan_next(scan), nullptr);
}

}  // namespace
}  // namespace vx
