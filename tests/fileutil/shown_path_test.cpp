// How paths are shown: host paths in their real letter case, and what is
// wrong with a directory that cannot be used.
#include "fileutil/shown_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/env_wrapper.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

// An environment in which every look at a file is refused.
class ShownPathDeniedEnv final : public EnvWrapper {
 public:
  explicit ShownPathDeniedEnv(std::unique_ptr<Env> target) : EnvWrapper(std::move(target)) {}
  Status file_status(const std::string&, FileStatus& st) override {
    st = FileStatus{};
    return Status::io_error(std::strerror(EACCES));
  }
};

class ShownPathTest : public ::testing::Test {
 protected:
  ShownPathTest() {
    dir.mkdir("Region93/Spool/Inb");
    dir.write("Region93/Spool/Inb/net931.txt", "x");
  }
  test::TempDir dir;
  test::ScopedEnvVar drive{"VORLIX_DRIVE_C", dir.path().string()};
  std::unique_ptr<Env> env = make_posix_env();
};

TEST_F(ShownPathTest, ProgramPathsAreShownAsTheFilesAreOnTheHost) {
  EXPECT_EQ(shown_path(*env, "C:\\REGION93\\SPOOL\\INB\\NET931.TXT"),
            dir.host("Region93/Spool/Inb/net931.txt"));
  EXPECT_EQ(shown_name(*env, "C:\\REGION93\\SPOOL\\INB\\NET931.TXT"), "net931.txt");
  // A file yet to be made: under the name it will be made with.
  EXPECT_EQ(shown_path(*env, "C:\\REGION93\\SPOOL\\INB\\NET931.338"), dir.host("Region93/Spool/Inb/NET931.338"));
  env->set_lower_case_names(true);
  EXPECT_EQ(shown_path(*env, "C:\\REGION93\\OUT\\NET931.338"), dir.host("Region93/out/net931.338"));
  // A drive that is not there leaves the path as the program has it.
  EXPECT_EQ(shown_path(*env, "Q:\\NL\\X.TXT"), "Q:\\NL\\X.TXT");
  EXPECT_EQ(shown_name(*env, "Q:\\NL\\X.TXT"), "X.TXT");
}

TEST_F(ShownPathTest, DirectoryFaultsSayWhatIsWrong) {
  EXPECT_EQ(directory_fault(*env, "C:\\REGION93\\SPOOL\\OUTB"), "does not exist");
  EXPECT_EQ(directory_fault(*env, "C:\\REGION93\\SPOOL\\INB\\NET931.TXT\\SUB"), "does not exist");
  EXPECT_EQ(directory_fault(*env, "C:\\REGION93\\SPOOL\\INB\\NET931.TXT"), "is not a directory");
  ShownPathDeniedEnv denied(make_posix_env());
  EXPECT_EQ(directory_fault(denied, "C:\\ROOT\\NL"), "permission denied");
}

}  // namespace
}  // namespace vx
