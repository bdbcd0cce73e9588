// Files put in place whole: the final name holds the old file or the whole
// new one, never a part; a new message never takes an existing file's place.
#include "fileutil/staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

class StagedFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<Env> env = make_posix_env();
  test::TempDir dir;
};

TEST_F(StagedFileTest, OldFileStaysUntilTheNewOneIsCommitted) {
  dir.write("LIST.TXT", "old");
  StagedFile f;
  std::string why;
  ASSERT_TRUE(f.open(*env, dir.program("LIST.TXT"), StreamMode::Binary, &why)) << why;
  EXPECT_TRUE(f.stream().puts("new contents"));
  EXPECT_EQ(dir.read("LIST.TXT"), "old");
  ASSERT_TRUE(f.commit(true, &why)) << why;
  EXPECT_EQ(dir.read("LIST.TXT"), "new contents");
  EXPECT_FALSE(dir.exists("~LIST.TXT~"));
}

TEST_F(StagedFileTest, AbandonedOrUnfinishedFileLeavesNothing) {
  dir.write("LIST.TXT", "old");
  {
    StagedFile f;
    ASSERT_TRUE(f.open(*env, dir.program("LIST.TXT"), StreamMode::Binary, nullptr));
    EXPECT_TRUE(f.stream().puts("half"));
  }
  EXPECT_EQ(dir.read("LIST.TXT"), "old");
  EXPECT_FALSE(dir.exists("~LIST.TXT~"));
}

TEST_F(StagedFileTest, ExclusiveCommitNeverReplacesAnExistingFile) {
  dir.write("1.MSG", "waiting message");
  std::string why;
  std::unique_ptr<Stream> s = create_staged(*env, dir.program("1.MSG"), StreamMode::Binary, &why);
  ASSERT_TRUE(s) << why;
  EXPECT_TRUE(s->puts("another"));
  EXPECT_FALSE(commit_staged(*env, s, dir.program("1.MSG"), false, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(dir.read("1.MSG"), "waiting message");
  EXPECT_FALSE(dir.exists("~1.MSG~"));
}

TEST_F(StagedFileTest, LinkLeftUnderTheTemporaryNameIsNotWrittenThrough) {
  dir.write("ELSEWHERE", "keep");
  std::filesystem::create_symlink(dir.path() / "ELSEWHERE", dir.path() / "~OUT.TXT~");
  ASSERT_TRUE(write_whole_file(*env, dir.program("OUT.TXT"), "data", StreamMode::Binary, nullptr));
  EXPECT_EQ(dir.read("ELSEWHERE"), "keep");
  EXPECT_EQ(dir.read("OUT.TXT"), "data");
}

TEST_F(StagedFileTest, NewFileGetsTheUsualMode) {
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_whole_file(*env, dir.program("M.TXT"), "x", StreamMode::Binary, nullptr));
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(dir.host("M.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace vx
