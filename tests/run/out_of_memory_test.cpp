// Memory that runs out in the middle of a run ends it as a failure of its
// own: "ABORT -- No memory left", 253, nothing published, the upload where it
// lay and the list's staged file gone; the next run, with memory enough,
// takes the upload and publishes the week.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/env_wrapper.h"
#include "platform/stream.h"
#include "run/run_sequence.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

// An Env whose host has no memory left once the run opens the upload.
class MemoryGoneEnv final : public EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode, Status& why) override {
    if (path.find("HUB500") != std::string::npos && access == Access::Read) throw std::bad_alloc();
    return EnvWrapper::open(path, access, mode, why);
  }
};

TEST(OutOfMemoryRun, EndsWith253AndLeavesNothingHalfDone) {
  test::TempDir dir;
  test::ScopedEnvVar tz("TZ", "UTC");
  test::ScopedEnvVar drive("VORLIX_DRIVE_C", std::nullopt);
  test::ScopedEnvVar now("VORLIX_NOW", "953121600");  // Wednesday 15 March 2000: issue 077
  for (const char* d : {"MASTER", "UP", "OUT"}) dir.mkdir(d);
  dir.write("NET.CTL", "MAKE NETWORK 100\nNETADDRESS 1:100/0\nPUBLISH FRIDAY\nMASTER " + dir.program("MASTER") +
                           "\nUPLOADS " + dir.program("UP") + "\nOUTPATH " + dir.program("OUT") +
                           "\nOUTFILE NODELIST\nDATA\nHost,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\n"
                           "FILES\nHUB 500 HUB500\n");
  const std::string upload = "Hub,500,Hub_500,There,Hub_Op,1-234-567-500,9600,CM\r\n";
  dir.write("UP/HUB500.TXT", upload);
  MemoryStream out;
  MemoryStream err;
  MemoryGoneEnv env(make_posix_env(&out, &err));

  EXPECT_EQ(run_vorlix(env, {"vorlix", dir.program("NET.CTL")}), 253);
  EXPECT_NE(err.data().find("ABORT -- No memory left\n"), std::string::npos) << err.data();
  std::vector<std::string> made;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "OUT")) made.push_back(e.path().filename().string());
  EXPECT_EQ(made, std::vector<std::string>{});
  EXPECT_EQ(dir.read("UP/HUB500.TXT"), upload);

  std::unique_ptr<Env> enough = make_posix_env(&out, &err);
  EXPECT_EQ(run_vorlix(*enough, {"vorlix", dir.program("NET.CTL")}), 0) << err.data();
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), upload);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "OUT/NODELIST.077"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "UP/HUB500.TXT"));
}

}  // namespace
}  // namespace vx
