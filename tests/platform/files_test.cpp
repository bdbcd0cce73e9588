// Entries, sizes, removal and renaming through the Env, and the clock.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform_fixture.h"

namespace vx::test {
namespace {

class FilesTest : public PlatformTest {};

// The host entries have mixed-case names and are asked for in upper case, so each check also goes
// through the case-blind lookup.
TEST_F(FilesTest, EntryTypeAndSize) {
  tmp.write("Net/NodeList.123", "12345");
  tmp.mkdir("Net/Sub");
  Env& env = make_env();
  EXPECT_EQ(env.entry_type(tmp.program("NET")), EntryType::Directory);
  EXPECT_EQ(env.entry_type(tmp.program("NET\\NODELIST.123")), EntryType::File);
  EXPECT_EQ(env.entry_type(tmp.program("NET\\NONE")), EntryType::None);
  Status why;
  EXPECT_EQ(env.file_size(tmp.program("NET\\NODELIST.123"), why), 5);
  // A missing name and a directory both give -1, which keeps them apart from an empty file's size
  // of 0.
  EXPECT_EQ(env.file_size(tmp.program("NET\\NONE"), why), -1);
  EXPECT_EQ(env.file_size(tmp.program("NET\\SUB"), why), -1);
}

TEST_F(FilesTest, RemoveFile) {
  tmp.write("Net/ReadOnly.txt", "x");
  // On POSIX systems, removing a name needs write permission on its directory, not on the file, so
  // a file its owner may only read can still go.
  std::filesystem::permissions(tmp.host("Net/ReadOnly.txt"), std::filesystem::perms::owner_read);
  tmp.mkdir("Net/Sub");
  tmp.write("Net/target.txt", "t");
  std::filesystem::create_symlink(tmp.host("Net/target.txt"), tmp.host("Net/link.txt"));
  Env& env = make_env();
  EXPECT_TRUE(env.remove_file(tmp.program("NET\\READONLY.TXT")));
  EXPECT_FALSE(tmp.exists("Net/ReadOnly.txt"));
  // Sub is empty, so a plain std::remove would delete it; remove_file has to refuse directories
  // itself.
  EXPECT_FALSE(env.remove_file(tmp.program("NET\\SUB")));
  EXPECT_TRUE(tmp.exists("Net/Sub"));
  EXPECT_FALSE(env.remove_file(tmp.program("NET\\NONE")));
  // A link goes, not what it points to.
  EXPECT_TRUE(env.remove_file(tmp.program("NET\\LINK.TXT")));
  EXPECT_TRUE(tmp.exists("Net/target.txt"));
}

TEST_F(FilesTest, RenameNeverReplaces) {
  tmp.write("Net/a.tmp", "a");
  tmp.write("Net/nodelist.123", "old");
  Env& env = make_env();
  // The target exists under another letter case: no rename.
  EXPECT_FALSE(env.rename_file(tmp.program("NET\\A.TMP"), tmp.program("NET\\NODELIST.123")));
  // POSIX rename() replaces an existing target silently, so the old content is checked as well as
  // the refusal.
  EXPECT_EQ(tmp.read("Net/nodelist.123"), "old");
  EXPECT_TRUE(env.rename_file(tmp.program("NET\\A.TMP"), tmp.program("NET\\NODELIST.124")));
  EXPECT_EQ(tmp.read("Net/NODELIST.124"), "a");
  EXPECT_FALSE(tmp.exists("Net/a.tmp"));
  // The rename above used up the source, so this one fails for want of a file to move, not because
  // of its target.
  EXPECT_FALSE(env.rename_file(tmp.program("NET\\A.TMP"), tmp.program("NET\\B.TMP")));
}

TEST_F(FilesTest, RenameAcrossFileSystemsFails) {
  const std::string elsewhere = test::directory_on_another_file_system(tmp.path());
  if (elsewhere.empty()) GTEST_SKIP() << "no second file system";
  // The directory lies outside the test's own tree, so the process id keeps runs at the same time
  // from sharing a name.
  const std::string other = elsewhere + "/vorlix-rename-" + std::to_string(::getpid());
  tmp.write("x.dat", "x");
  Env& env = make_env();
  // A host rename cannot cross file systems. The call must report that and leave the source in
  // place.
  EXPECT_FALSE(env.rename_file(tmp.program("X.DAT"), "C:" + other));
  EXPECT_TRUE(tmp.exists("x.dat"));
  std::filesystem::remove(other);
}

// 1000000000 is Sunday, 9 September 2001, 01:46:40 UTC. The year is given in full, but months,
// weekdays and days of the year count from 0: September is 8, Sunday is 0, and the 252nd day is
// 251.
TEST_F(FilesTest, ClockFromVorlixNow) {
  ScopedEnvVar tz("TZ", "UTC");
  now_.set("1000000000");
  Env& env = make_env();
  EXPECT_EQ(env.now(), 1000000000);
  LocalTime t = env.local_time(env.now());
  EXPECT_EQ(t.year, 2001);
  EXPECT_EQ(t.mon, 8);
  EXPECT_EQ(t.mday, 9);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.min, 46);
  EXPECT_EQ(t.sec, 40);
  EXPECT_EQ(t.wday, 0);
  EXPECT_EQ(t.yday, 251);
  EXPECT_EQ(t.isdst, 0);
}

TEST_F(FilesTest, LocalTimeFollowsTz) {
  // A POSIX rule spelled out in full: one hour ahead of UTC, two from the last Sunday of March to
  // the last Sunday of October.
  ScopedEnvVar tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  Env& env = make_env();
  LocalTime summer = env.local_time(994000000);  // 1 July 2001, 15:06:40 UTC
  EXPECT_EQ(summer.hour, 17);
  EXPECT_GT(summer.isdst, 0);
  // A hundred days after 9 September is 18 December, well inside standard time.
  LocalTime winter = env.local_time(1000000000 + 100 * 86400);
  EXPECT_EQ(winter.isdst, 0);
  // Without VORLIX_NOW the clock runs.
  std::time_t before = std::time(nullptr);
  // Reading the host's clock before and after gives bounds that hold even if the second changes in
  // between.
  std::time_t now = env.now();
  EXPECT_GE(now, before);
  EXPECT_LE(now, std::time(nullptr));
}

}  // namespace
}  // namespace vx::test

namespace vx::test {
namespace {

class OpenModesTest : public PlatformTest {};

TEST_F(OpenModesTest, AppendKeepsWhatIsThereAndCreateNewRefusesAnExistingName) {
  tmp.write("Out/queue.flo", "first\n");
  std::filesystem::create_symlink(tmp.host("Out/queue.flo"), tmp.host("Out/link.flo"));
  Env& env = make_env();

  Status why;
  auto appended = env.open(tmp.program("OUT\\QUEUE.FLO"), Access::Append, StreamMode::Binary, why);
  ASSERT_NE(appended, nullptr);
  EXPECT_TRUE(appended->puts("second\n"));
  ASSERT_TRUE(appended->close());
  EXPECT_EQ(tmp.read("Out/queue.flo"), "first\nsecond\n");
  // The link's target exists and has just been appended to, so only the link itself can cause this
  // refusal.
  EXPECT_EQ(env.open(tmp.program("OUT\\LINK.FLO"), Access::Append, StreamMode::Binary, why), nullptr);

  EXPECT_EQ(env.open(tmp.program("OUT\\QUEUE.FLO"), Access::CreateNew, StreamMode::Binary, why), nullptr);
  EXPECT_EQ(env.open(tmp.program("OUT\\LINK.FLO"), Access::CreateNew, StreamMode::Binary, why), nullptr);
  auto made = env.open(tmp.program("OUT\\NEW.MSG"), Access::CreateNew, StreamMode::Binary, why);
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->close());
  // The refused opens must not have truncated or extended the file either.
  EXPECT_EQ(tmp.read("Out/queue.flo"), "first\nsecond\n");
}

TEST_F(OpenModesTest, LockIsExclusiveUntilReleased) {
  tmp.mkdir("Out");
  Env& env = make_env();
  Status why;
  auto first = env.lock_file(tmp.program("OUT\\VORLIX.LCK"), false, why);
  ASSERT_NE(first, nullptr) << why.message();
  // flock locks belong to the open file: a second open in this process is
  // refused as another process would be.
  EXPECT_EQ(env.lock_file(tmp.program("OUT\\VORLIX.LCK"), false, why), nullptr);
  // The code tells a lock that is held from other failures to take it.
  EXPECT_EQ(why.code(), Status::Code::kBusy);
  EXPECT_EQ(why.message(), "held by another process");
  // Destroying the returned object is what releases the lock; there is no separate unlock call
  // here.
  first.reset();
  EXPECT_NE(env.lock_file(tmp.program("OUT\\VORLIX.LCK"), false, why), nullptr);
}

}  // namespace
}  // namespace vx::test
