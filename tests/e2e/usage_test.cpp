// How the real program ends on a faulty command line or a missing control
// file: the banner, the ABORT line on the error stream, the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
              "[/N=<netname>] [/Z]\n\n")
        << bad;
    EXPECT_EQ(result.out, "") << bad;
  }
}

TEST(Usage, HelpAndVersionGoToStandardOutputWithStatusZero) {
  TempDir dir;
  for (const char* ask : {"--help", "-h"}) {
    // Also after a switch of the home system: the help wins, nothing is run.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{ask}, std::vector<std::string>{"/T", "NET.CTL", ask}}) {
      const auto result = run_process(test::vorlix_binary(), args, dir.path().string(), kFixedClock);
      EXPECT_EQ(result.status, 0) << ask;
      EXPECT_EQ(result.err, "") << ask;
      const std::string& help = result.out;
      EXPECT_EQ(help.rfind("Usage: vorlix [<config file>] [/P | /T] [/M[=<nodelist>]] [/N=<netname>] [/Z]\n", 0), 0u)
          << help;
      // Every switch with its meaning, and where the manual is.
      for (const char* line : {"  /P, /PROCESS ", "  /T, /TEST ", "  /M, /MERGE[=LIST] ", "  /N, /NAME=NAME ",
                               "  /Z, /ZONE ", "  --check FILE... ", "  --kind LEVEL ", "  --set 'STATEMENT' ",
                               "  --config FILE ", "  --base FILE ", "  --format FORMAT ", "  --name NAME ",
                               "  -h, --help ", "  --version "}) {
        EXPECT_NE(help.find(std::string("\n") + line), std::string::npos) << line;
      }
      EXPECT_NE(help.find("man vorlix"), std::string::npos);
      EXPECT_NE(help.find("man vorlix.ctl"), std::string::npos);
    }
  }
  const auto version = run_process(test::vorlix_binary(), {"--version"}, dir.path().string(), kFixedClock);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Vorlix 1.00\n");
  EXPECT_EQ(version.err, "");
  // Nothing was read or written.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Usage, LookalikesOfTheNewSwitchesAreStillWrongSwitches) {
  TempDir dir;
  for (const char* bad : {"/H", "-H", "/HELP", "-help", "--HELP", "/V", "--versio"}) {
    const auto result = run_process(test::vorlix_binary(), {bad}, dir.path().string(), kFixedClock);
    EXPECT_EQ(result.status, 255) << bad;
    EXPECT_NE(result.err.find("ABORT -- \n\tUsage: vorlix"), std::string::npos) << bad;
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
