// The check's environment and the unpacking steps of the intake: a ZIP
// archive is unpacked, and a killed run's leftovers cleared, only inside the
// check's scratch directory; elsewhere nothing is touched, and a refused
// unpacking is told as this host's refusal, not as the archive's fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/env.h"
#include "platform/stream.h"
#include "check/check_env.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/zip_maker.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class CheckEnvUnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.mkdir("Scratch");
    tmp.mkdir("Scratch/.vorlix-unpack-Ab12");
    tmp.mkdir("Uploads");
    tmp.mkdir("Uploads/.vorlix-unpack-Cd34");
    const std::string zip = test::make_zip({{"HUB500.077", "Hub,500,Hub_500,There,Op,-Unpublished-,300,\r\n"}});
    tmp.write("Scratch/HUB500.Z77", zip);
    tmp.write("Uploads/HUB500.Z77", zip);
    host_ = make_posix_env(&out_, &err_);
    env_ = std::make_unique<CheckEnv>(*host_);
    env_->allow_writes_in(tmp.program("Scratch"));
  }

  test::TempDir tmp;
  test::ScopedEnvVar drive_c_{"VORLIX_DRIVE_C", std::nullopt};
  MemoryStream out_;
  MemoryStream err_;
  std::unique_ptr<Env> host_;
  std::unique_ptr<CheckEnv> env_;
};

TEST_F(CheckEnvUnpackTest, UnpacksInItsScratchDirectoryOnly) {
  const ArchiveFormat& zip = *format_by_letter(env_->archive_formats(), 'Z');
  const UnpackResult inside =
      env_->unpack_archive(zip, tmp.program("Scratch\\HUB500.Z77"), tmp.program("Scratch"), "HUB500.*");
  EXPECT_TRUE(inside.ok()) << inside.sentence << inside.status.message();
  EXPECT_TRUE(fs::exists(tmp.host("Scratch/HUB500.077")));

  const UnpackResult outside =
      env_->unpack_archive(zip, tmp.program("Uploads\\HUB500.Z77"), tmp.program("Uploads"), "HUB500.*");
  EXPECT_TRUE(outside.is_host_fault()) << "a refusal of the check is not the archive's fault";
  EXPECT_FALSE(fs::exists(tmp.host("Uploads/HUB500.077")));
}

TEST_F(CheckEnvUnpackTest, ClearsLeftoversInItsScratchDirectoryOnly) {
  EXPECT_TRUE(env_->clear_unpack_scratch(tmp.program("Scratch")));
  EXPECT_FALSE(fs::exists(tmp.host("Scratch/.vorlix-unpack-Ab12")));
  EXPECT_TRUE(env_->clear_unpack_scratch(tmp.program("Uploads")));
  EXPECT_TRUE(fs::exists(tmp.host("Uploads/.vorlix-unpack-Cd34"))) << "another run's leftovers are its own";
}

}  // namespace
}  // namespace vx
