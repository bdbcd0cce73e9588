// Full paths, verified directories and the directory settings, against the
// host file system through the Env.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/run_config.h"
#include "config/directory_setting.h"
#include "fileutil/paths.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

// Resolves paths, checks directories, stores directory settings and asks for file sizes in a real
// temporary tree, seen through a POSIX Env. SetUp makes NET the current directory and records
// where the Env stands; expect_unchanged compares against that record after the calls. Relative
// inputs therefore start from NET, and a lookup that moved the Env's drive or directory would be
// noticed even when its result is right.
class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.mkdir("net/inbound");
    tmp.mkdir("nodelist");
    tmp.write("net/plain.txt", "x");
    env = make_posix_env(&out, &err);
    ASSERT_TRUE(env->change_dir(tmp.program("NET")));
    ASSERT_TRUE(env->current_dir(start_dir));
    start_drive = env->current_drive();
  }

  // The current drive and directory are where the test left them.
  void expect_unchanged() {
    EXPECT_EQ(env->current_drive(), start_drive);
    std::string now;
    ASSERT_TRUE(env->current_dir(now));
    EXPECT_EQ(now, start_dir);
  }

  test::TempDir tmp;
  MemoryStream out, err;
  std::unique_ptr<Env> env;
  std::string start_dir;
  char start_drive = 0;
};

TEST_F(ResolveTest, DotAndDotDot) {
  std::string full;
  std::string dot = ".";
  // The last argument limits the length of the result; the call returns 0 on success and -1 on
  // failure.
  ASSERT_EQ(resolve_path(*env, full, &dot, 256), 0);
  EXPECT_EQ(full, tmp.program("NET"));
  expect_unchanged();

  std::string up = "..";
  ASSERT_EQ(resolve_path(*env, full, &up, 256), 0);
  EXPECT_EQ(full, tmp.program());
  expect_unchanged();

  // A null path is taken as the current directory, just like ".".
  ASSERT_EQ(resolve_path(*env, full, nullptr, 256), 0);
  EXPECT_EQ(full, tmp.program("NET"));
}

TEST_F(ResolveTest, RelativePathsAndTheLastComponent) {
  std::string full;
  std::string p = "inbound/new.lst";
  ASSERT_EQ(resolve_path(*env, full, &p, 256), 0);
  // The last component need not exist; the result is in normal form.
  EXPECT_EQ(full, tmp.program("NET\\INBOUND\\NEW.LST"));
  // From NET this goes up, down into nodelist and up again, which ends at the top of the temporary
  // tree.
  p = "..\\nodelist\\..";
  ASSERT_EQ(resolve_path(*env, full, &p, 256), 0);
  EXPECT_EQ(full, tmp.program());
  // A drive with no path after it means that drive's current directory, not its root, and the
  // small letter is accepted.
  p = "c:";
  ASSERT_EQ(resolve_path(*env, full, &p, 256), 0);
  EXPECT_EQ(full, tmp.program("NET"));
  p = "\\";
  ASSERT_EQ(resolve_path(*env, full, &p, 256), 0);
  EXPECT_EQ(full, "C:\\");
  expect_unchanged();
}

TEST_F(ResolveTest, FailureLeavesDriveAndDirectoryUnchanged) {
  std::string full;
  // In turn: a missing parent, a file used as a directory, an unknown drive, and a missing name
  // behind a valid "..", so that a failure partway along the path is covered too.
  for (std::string p : {"missing\\x", "plain.txt\\x", "Q:\\NET", "..\\nowhere\\x"}) {
    EXPECT_EQ(resolve_path(*env, full, &p, 256), -1) << p;
    expect_unchanged();
  }
}

TEST_F(ResolveTest, ResultLongerThanTheBufferFails) {
  std::string full;
  // The name alone is longer than 256, whatever directory is put before it.
  std::string p = std::string(300, 'N');
  EXPECT_EQ(resolve_path(*env, full, &p, 256), -1);
  expect_unchanged();
}

TEST_F(ResolveTest, AnotherDriveKeepsItsOwnCurrentDirectory) {
  ::setenv("VORLIX_DRIVE_D", tmp.host("nodelist").c_str(), 1);
  tmp.mkdir("nodelist/sub/deeper");
  // The drive settings are taken while the Env is being made: D: still works below, after the
  // variable has been removed.
  auto denv = make_posix_env(&out, &err);
  ::unsetenv("VORLIX_DRIVE_D");
  ASSERT_TRUE(denv->change_dir(tmp.program("NET")));
  ASSERT_TRUE(denv->change_dir("D:\\SUB"));  // D's directory; C stays current

  std::string full;
  // With no backslash after the colon, the path starts at D's own current directory, \SUB. It
  // enters DEEPER, leaves it again and adds X, giving D:\SUB\X although C is the current drive.
  std::string p = "d:deeper\\..\\X";
  ASSERT_EQ(resolve_path(*denv, full, &p, 256), 0);
  EXPECT_EQ(full, "D:\\SUB\\X");

  EXPECT_EQ(denv->current_drive(), 'C');
  std::string dir;
  ASSERT_TRUE(denv->current_dir(dir));
  EXPECT_EQ(dir, tmp.program("NET"));
  // Switching to D shows that its directory is still \SUB, so the resolving above did not leave it
  // in DEEPER.
  ASSERT_TRUE(denv->set_current_drive('D'));
  ASSERT_TRUE(denv->current_dir(dir));
  EXPECT_EQ(dir, "D:\\SUB");
}

TEST_F(ResolveTest, CheckDirectory) {
  std::string full;
  EXPECT_EQ(check_directory(*env, full, "plain.txt", 256), -1);
  EXPECT_EQ(check_directory(*env, full, "missing", 256), -1);
  expect_unchanged();

  // The input differs from the expected result in letter case and in its closing separator, so
  // both have to be put right.
  std::string lower = tmp.program("NET\\INBOUND\\");
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(check_directory(*env, full, lower, 256), 0);
  EXPECT_EQ(full, tmp.program("NET\\INBOUND"));

  ASSERT_EQ(check_directory(*env, full, "C:\\", 256), 0);
  EXPECT_EQ(full, "C:\\");
  std::string parent = tmp.program();
  // Cutting at the last backslash gives the parent. This needs the temporary directory to lie
  // below some other directory; directly under the root, the cut would leave just "C:".
  parent.erase(parent.rfind('\\'));
  ASSERT_EQ(check_directory(*env, full, parent, 256), 0);
  EXPECT_EQ(full, parent);
  expect_unchanged();
}

TEST_F(ResolveTest, DirectorySettingIsStoredInNormalForm) {
  RunConfig cfg;
  // Small letters and forward slashes make the value differ from the normal form, so a setting
  // stored as given would fail the comparison.
  std::string value = tmp.program("NET/INBOUND");
  for (char& c : value) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '\\') c = '/';
  }
  ASSERT_EQ(store_directory_setting(*env, cfg, value, STMT_UPLOADS), 1);
  EXPECT_EQ(cfg.uploads_dir, tmp.program("NET\\INBOUND"));

  ASSERT_EQ(store_directory_setting(*env, cfg, "..", STMT_MESSAGES), 1);
  EXPECT_EQ(cfg.messages_dir, tmp.program());

  // Another statement stores nothing; a missing directory is refused.
  EXPECT_EQ(store_directory_setting(*env, cfg, value, STMT_OUTFILE), 0);
  EXPECT_EQ(store_directory_setting(*env, cfg, "missing", STMT_MASTER), 0);
  EXPECT_EQ(cfg.master_dir, "");
  EXPECT_EQ(cfg.outfile_name, "");
  expect_unchanged();
}

TEST_F(ResolveTest, FileSize) {
  tmp.write("net/five.bin", "12345");
  EXPECT_EQ(file_size(*env, tmp.program("NET\\FIVE.BIN")), 5);
  EXPECT_EQ(file_size(*env, "five.bin"), 5);
  // An absent file gives -1, which keeps it apart from an empty file of size 0.
  EXPECT_EQ(file_size(*env, "absent.bin"), -1);
}

}  // namespace
}  // namespace vx
