// Files put in place whole: the final name holds the old file or the whole
// new one, never a part; a new message never takes an existing file's place.
#include "fileutil/staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/env.h"
#include "platform/env_wrapper.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

// Drives StagedFile through open, stream writes, finish and put_in_place on a real temporary
// directory, looking at the final name and the temporary one between the steps. The temporary file
// lies beside the final one, its name set between tildes: LIST.TXT is written as ~LIST.TXT~.
// write_whole_file does the whole sequence in one call. StagedSyncWatch stands between StagedFile
// and the host environment to record the order of calls or make a rename fail.
class StagedFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<Env> env = make_posix_env();
  test::TempDir dir;
};

TEST_F(StagedFileTest, OldFileStaysUntilTheNewOneIsCommitted) {
  dir.write("LIST.TXT", "old");
  StagedFile f;
  const Status made = f.open(*env, dir.program("LIST.TXT"), StreamMode::Binary);
  ASSERT_TRUE(made) << made.message();
  EXPECT_TRUE(f.stream().puts("new contents"));
  EXPECT_EQ(dir.read("LIST.TXT"), "old");
  const Status finished = f.finish();
  ASSERT_TRUE(finished) << finished.message();
  // finish() completes the text under the temporary name only; the final name changes hands in
  // put_in_place.
  EXPECT_EQ(dir.read("LIST.TXT"), "old");
  EXPECT_EQ(dir.read("~LIST.TXT~"), "new contents");
  const Status placed = f.put_in_place(true);
  ASSERT_TRUE(placed) << placed.message();
  EXPECT_EQ(dir.read("LIST.TXT"), "new contents");
  EXPECT_FALSE(dir.exists("~LIST.TXT~"));
}

TEST_F(StagedFileTest, AbandonedOrUnfinishedFileLeavesNothing) {
  dir.write("LIST.TXT", "old");
  {
    // The inner block ends the object's life, so its destructor has run before the checks below
    // look at the directory.
    StagedFile f;
    ASSERT_TRUE(f.open(*env, dir.program("LIST.TXT"), StreamMode::Binary).ok());
    EXPECT_TRUE(f.stream().puts("half"));
  }
  {
    StagedFile f;
    ASSERT_TRUE(f.open(*env, dir.program("LIST.TXT"), StreamMode::Binary).ok());
    EXPECT_TRUE(f.stream().puts("whole"));
    ASSERT_TRUE(f.finish().ok());  // finished, never put in place
  }
  EXPECT_EQ(dir.read("LIST.TXT"), "old");
  EXPECT_FALSE(dir.exists("~LIST.TXT~"));
}

TEST_F(StagedFileTest, ExclusiveCommitNeverReplacesAnExistingFile) {
  dir.write("1.MSG", "waiting message");
  StagedFile s;
  const Status opened = s.open(*env, dir.program("1.MSG"), StreamMode::Binary);
  ASSERT_TRUE(opened.ok()) << opened.message();
  EXPECT_TRUE(s.stream().puts("another"));
  // Called with no finish() before it, and with false, which makes an existing target an error. s
  // is still alive at the last check, so the failed call itself has to remove the temporary file.
  const Status placed = s.put_in_place(false);
  EXPECT_FALSE(placed.ok());
  EXPECT_FALSE(placed.message().empty());
  EXPECT_EQ(dir.read("1.MSG"), "waiting message");
  EXPECT_FALSE(dir.exists("~1.MSG~"));
}

// Sees the renames and the syncs of directories, in their order.
class StagedSyncWatch final : public EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  Status replace_file(const std::string& from, const std::string& to) override {
    // Noted before the call is passed on, so a step that fails is in the list too.
    steps.push_back("replace " + to);
    return EnvWrapper::replace_file(from, to);
  }
  Status rename_file(const std::string& from, const std::string& to) override {
    steps.push_back("rename " + to);
    // Returns without touching the disk, so the temporary file is still there for StagedFile to
    // clear away.
    if (refuse_renames) return Status::io_error("No space left on device");
    return EnvWrapper::rename_file(from, to);
  }
  Status sync_directory(const std::string& path) override {
    steps.push_back("sync " + path);
    return EnvWrapper::sync_directory(path);
  }
  std::vector<std::string> steps;
  bool refuse_renames = false;
};

TEST_F(StagedFileTest, TheDirectoryIsSyncedAfterTheRename) {
  StagedSyncWatch watch(*env);
  const std::string path = dir.program("SUB") + "\\LIST.TXT";
  dir.mkdir("SUB");
  ASSERT_TRUE(write_whole_file(watch, path, "data", StreamMode::Binary).ok());
  // A rename survives a crash only once its directory is synced, so the sync must come second. The
  // whole list is compared: an extra or missing step fails too. The directory is the path cut
  // after its last backslash, which stays on.
  EXPECT_EQ(watch.steps, (std::vector<std::string>{"replace " + path, "sync " + dir.program("SUB") + "\\"}));
  EXPECT_EQ(dir.read("SUB/LIST.TXT"), "data");
}

TEST_F(StagedFileTest, AFailedRenameGivesTheHostsReasonAndLeavesNothing) {
  StagedSyncWatch watch(*env);
  watch.refuse_renames = true;
  StagedFile f;
  ASSERT_TRUE(f.open(watch, dir.program("1.MSG"), StreamMode::Binary).ok());
  EXPECT_TRUE(f.stream().puts("message"));
  // false leads to rename_file, the call the watch refuses; replace_file would go through.
  const Status placed = f.put_in_place(false);
  EXPECT_FALSE(placed);
  EXPECT_EQ(placed.message(), "No space left on device");
  EXPECT_FALSE(dir.exists("~1.MSG~"));
  EXPECT_FALSE(dir.exists("1.MSG"));
}

TEST_F(StagedFileTest, LinkLeftUnderTheTemporaryNameIsNotWrittenThrough) {
  dir.write("ELSEWHERE", "keep");
  // Opening the temporary name without removing the link first would follow it and overwrite
  // ELSEWHERE.
  std::filesystem::create_symlink(dir.path() / "ELSEWHERE", dir.path() / "~OUT.TXT~");
  ASSERT_TRUE(write_whole_file(*env, dir.program("OUT.TXT"), "data", StreamMode::Binary).ok());
  EXPECT_EQ(dir.read("ELSEWHERE"), "keep");
  EXPECT_EQ(dir.read("OUT.TXT"), "data");
}

TEST_F(StagedFileTest, NewFileGetsTheUsualMode) {
  // The mask belongs to the whole process; setting it makes the expected mode independent of the
  // caller's, and the old one is put back afterwards.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_whole_file(*env, dir.program("M.TXT"), "x", StreamMode::Binary).ok());
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(dir.host("M.TXT").c_str(), &st), 0);
  // 0666 less the mask 022 gives 0644; a file left private to its owner, 0600, would fail here.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace vx
