// How the real program ends on a faulty command line or a missing control
// file: the banner, the ABORT line on the error stream, the exit status.
#include <gtest/gtest.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

using test::run_process;
using test::TempDir;

const std::map<std::string, std::string> kFixedClock = {{"VORLIX_NOW", "953121600"}, {"TZ", "UTC"}};

// The banner is two lines; what follows it is returned.
std::string after_banner(const std::string& err) {
  EXPECT_EQ(err.rfind("Vorlix -- Version ", 0), 0u) << err;
  std::size_t first = err.find('\n');
  std::size_t second = first == std::string::npos ? first : err.find('\n', first + 1);
  if (second == std::string::npos) return err;
  return err.substr(second + 1);
}

TEST(Usage, UnknownSwitchShowsTheUsage) {
  TempDir dir;
  for (const char* bad : {"/X", "-PX", "/Q=1"}) {
    const auto result = run_process(test::vorlix_binary(), {"/T", bad}, dir.path().string(), kFixedClock);
    EXPECT_EQ(result.status, 255) << bad;
    EXPECT_EQ(after_banner(result.err),
              "ABORT -- \n\tUsage: vorlix [<config file>] [/P | /T] [/M[=<nodelist>]] "
              "[/N=<netname>]\n\n")
        << bad;
    EXPECT_EQ(result.out, "") << bad;
  }
}

TEST(Usage, MissingControlFileGetsItsExtensionAndEndsTheRun) {
  TempDir dir;
  const auto result = run_process(test::vorlix_binary(), {"zone2"}, dir.path().string(), kFixedClock);
  EXPECT_EQ(result.status, 254);
  EXPECT_EQ(after_banner(result.err), "ABORT -- Unable to open \"zone2.CTL\" for Input\n\n");
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace vx
