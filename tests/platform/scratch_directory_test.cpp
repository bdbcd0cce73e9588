// The scratch directory of a check: made below TMPDIR, private, reachable as
// a drive of its own, and gone with all it holds once removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform_fixture.h"

namespace vx::test {
namespace {

class ScratchDirectory : public PlatformTest {
 protected:
  ScopedEnvVar tmpdir_{"TMPDIR", std::nullopt};
};

TEST_F(ScratchDirectory, IsADriveOfItsOwnBelowTmpdirAndLeavesNothing) {
  tmp.mkdir("scratch");
  tmpdir_.set(tmp.host("scratch"));
  Env& env = make_env();
  Status why;
  const std::string root = env.make_scratch_directory(why);
  ASSERT_EQ(root.size(), 3u) << why.message();
  EXPECT_EQ(root.substr(1), ":\\");
  EXPECT_NE(root[0], 'C');

  // Files and directories are made through the drive, in the directory below TMPDIR.
  ASSERT_TRUE(env.make_directory(root + "IN").ok());
  auto s = env.open(root + "IN\\NET931.TXT", Access::Write, StreamMode::Binary, why);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->puts("Host,931\n"));
  ASSERT_TRUE(s->close());
  std::filesystem::path made;
  for (const auto& e : std::filesystem::directory_iterator(tmp.path() / "scratch")) made = e.path();
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(read_file(made / "IN" / "NET931.TXT"), "Host,931\n");
  EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  // A second one takes another letter.
  const std::string second = env.make_scratch_directory(why);
  ASSERT_FALSE(second.empty()) << why.message();
  EXPECT_NE(second, root);

  EXPECT_TRUE(env.remove_scratch_directory(root).ok());
  EXPECT_TRUE(env.remove_scratch_directory(second).ok());
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path() / "scratch"));
  // The drive is gone with it, and drive C: is never removed this way.
  EXPECT_EQ(env.host_path(root + "IN"), "");
  EXPECT_FALSE(env.remove_scratch_directory("C:\\").ok());
}

TEST_F(ScratchDirectory, ATmpdirThatCannotTakeOneIsReported) {
  tmpdir_.set(tmp.host("missing"));
  Env& env = make_env();
  Status why;
  EXPECT_EQ(env.make_scratch_directory(why), "");
  EXPECT_NE(why.message().find(tmp.host("missing")), std::string::npos) << why.message();
}

}  // namespace
}  // namespace vx::test
