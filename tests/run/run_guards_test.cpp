// Guards of a whole run: two runs at once (the second stops before it
// touches anything), links and devices among the submissions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/env.h"
#include "platform/stream.h"
#include "run/run_sequence.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

using test::ScopedEnvVar;
using test::TempDir;

class RunLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"MASTER", "OUT", "MSGS"}) dir.mkdir(d);
    dir.write("VX.CTL", "MAKE NETWORK 123\nNETADDRESS 2:123/0\nMASTER " + dir.program("MASTER") +
                            "\nOUTPATH " + dir.program("OUT") + "\nMESSAGES " + dir.program("MSGS") +
                            "\nOUTFILE NODELIST\nDATA\nHost,123,Net_123,Place,Op,1-234-567-890,9600,CM\n");
  }
  int run() {
    auto env = make_posix_env(&out, &err);
    return run_vorlix(*env, {"vorlix", dir.program("VX")});
  }
  std::vector<std::string> out_files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "OUT"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  ScopedEnvVar now_{"VORLIX_NOW", "953121600"};
  ScopedEnvVar tz_{"TZ", "UTC"};
  MemoryStream out;
  MemoryStream err;
};

TEST_F(RunLockTest, SecondRunAtTheSameTimeStopsWith254AndTouchesNothing) {
  auto holder = make_posix_env();
  Status why;
  auto lock = holder->lock_file(dir.program("OUT") + "\\VORLIX.LCK", false, why);
  ASSERT_TRUE(lock) << why.message();

  EXPECT_EQ(run(), 254);
  EXPECT_NE(err.data().find("ABORT -- Another run may be working in"), std::string::npos) << err.data();
  EXPECT_EQ(out_files(), std::vector<std::string>{"VORLIX.LCK"}) << "no list begun";

  // Once the other run is over, a run goes through and leaves no lock file.
  lock.reset();
  std::filesystem::remove(dir.path() / "OUT/VORLIX.LCK");
  EXPECT_EQ(run(), 0) << out.data() << err.data();
  EXPECT_EQ(out_files(), std::vector<std::string>{"NODELIST.077"});
}

// A lock left by a killed run (its file still there) does not stop the next.
TEST_F(RunLockTest, LockFileOfAKilledRunDoesNotStopTheNext) {
  dir.write("OUT/VORLIX.LCK", "");
  EXPECT_EQ(run(), 0) << out.data() << err.data();
  EXPECT_EQ(out_files(), std::vector<std::string>{"NODELIST.077"});
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Links and devices in the directories the run takes files from are left
// alone: a hard link to a file elsewhere among the uploads, a master copy
// that is a symbolic link to a device.
TEST_F(RunLockTest, LinksAndDevicesAmongSubmissionsAreLeftAlone) {
  dir.mkdir("UP");
  dir.write("SECRET.TXT", "Hub,500,Hub_500,There,Op,1-234-567-500,9600,CM\n");
  std::filesystem::create_hard_link(dir.path() / "SECRET.TXT", dir.path() / "UP/HUB500.077");
  std::filesystem::create_symlink("/dev/zero", dir.path() / "MASTER/HUB600.070");
  dir.write("VX.CTL", "MAKE NETWORK 123\nNETADDRESS 2:123/0\nMASTER " + dir.program("MASTER") +
                          "\nUPLOADS " + dir.program("UP") + "\nOUTPATH " + dir.program("OUT") +
                          "\nMESSAGES " + dir.program("MSGS") +
                          "\nOUTFILE NODELIST\nDATA\nHost,123,Net_123,Place,Op,1-234-567-890,9600,CM\n"
                          "FILES\nHUB 500 HUB500\nHUB 600 HUB600\n");
  EXPECT_EQ(run(), 0) << out.data() << err.data();
  EXPECT_NE(err.data().find("HUB500.077\": a link to a file elsewhere"), std::string::npos) << err.data();
  EXPECT_NE(err.data().find("HUB600.070\": a symbolic link"), std::string::npos) << err.data();
  EXPECT_TRUE(dir.exists("UP/HUB500.077"));
  EXPECT_EQ(dir.read("OUT/NODELIST.077").find("Hub_500"), std::string::npos);
}

}  // namespace
}  // namespace vx
