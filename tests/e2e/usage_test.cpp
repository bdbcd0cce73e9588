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

const std::string kUsageTail =
    "Usage: vorlix [<config file>] [/P | /T] [/M[=<nodelist>]] [/N=<netname>] [/Z]\n"
    "Try 'vorlix --help' for more information.\n";

// Command lines as a Unix user writes them: the status, and the first line
// that is not the banner (a faulty command line is told before the banner,
// nothing else; a good one reaches the control file, which is missing here).
TEST(Usage, CommandLinesTable) {
  TempDir dir;
  const std::string cwd = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string first_line;
  };
  const Case cases[] = {
      {{"/srv/nodelist/region93.ctl"}, 254, "ABORT -- Unable to open \"/srv/nodelist/region93.ctl\" for Input"},
      {{"./region.ctl"}, 254, "ABORT -- Unable to open \"" + cwd + "/region.ctl\" for Input"},
      {{"../x.ctl", "/T"}, 254,
       "ABORT -- Unable to open \"" + dir.path().parent_path().string() + "/x.ctl\" for Input"},
      {{"sub/net"}, 254, "ABORT -- Unable to open \"" + cwd + "/sub/net.CTL\" for Input"},
      {{"--", "--test"}, 254, "ABORT -- Unable to open \"" + cwd + "/--test.CTL\" for Input"},
      {{"/P", "--", "/T"}, 254, "ABORT -- Unable to open \"/T.CTL\" for Input"},
      {{"--process", "a.ctl"}, 254, "ABORT -- Unable to open \"" + cwd + "/a.ctl\" for Input"},
      {{"--test", "--merge", "--merge=Zone2", "--netname=X", "--netname", "Y", "--zone", "a.ctl"}, 254,
       "ABORT -- Unable to open \"" + cwd + "/a.ctl\" for Input"},
      {{"/p", "-T", "/PROC", "-mer=x", "/N=Net", "/z", "a.ctl"}, 254,
       "ABORT -- Unable to open \"" + cwd + "/a.ctl\" for Input"},
      {{"--bogus"}, 255, "vorlix: unknown switch \"--bogus\""},
      {{"/T", "/X"}, 255, "vorlix: unknown switch \"/X\""},
      {{"-PX"}, 255, "vorlix: unknown switch \"-PX\""},
      {{"/Q=1"}, 255, "vorlix: unknown switch \"/Q=1\""},
      {{"--proc"}, 255, "vorlix: unknown switch \"--proc\""},
      {{"/P=now"}, 255, "vorlix: switch \"/P=now\" takes no value"},
      {{"--netname"}, 255, "vorlix: switch \"--netname\" needs a value"},
      {{"a", "b"}, 255, "vorlix: a second control file \"b\" (the first is \"a\")"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    const auto result = run_process(test::vorlix_binary(), c.args, cwd, kFixedClock);
    EXPECT_EQ(result.status, c.status) << shown;
    EXPECT_EQ(result.out, "") << shown;
    const std::string err = c.status == 255 ? result.err : after_banner(result.err);
    EXPECT_EQ(err.substr(0, err.find('\n')), c.first_line) << shown;
    if (c.status == 255) {
      EXPECT_EQ(err.substr(err.find('\n') + 1), kUsageTail) << shown;
    }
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
      for (const char* line : {"  /P, /PROCESS, --process ", "  /T, /TEST, --test ",
                               "  /M, /MERGE[=LIST], --merge[=LIST]\n", "  /N, /NAME=NAME, --netname=NAME\n",
                               "  /Z, /ZONE, --zone ", "  --check FILE... ", "  --kind LEVEL ", "  --set 'STATEMENT' ",
                               "  --config FILE ", "  --base FILE ", "  --format FORMAT ", "  --name NAME ",
                               "  -h, --help ", "  --version ", "  HATCH LIST AREA ", "  HATCH DIFF AREA ",
                               "  HATCHTO ADDRESS PASSWORD [CRASH|HOLD]\n"}) {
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
    EXPECT_EQ(result.err, "vorlix: unknown switch \"" + std::string(bad) + "\"\n" + kUsageTail) << bad;
    EXPECT_EQ(result.out, "") << bad;
  }
}

// A control file that is not there, named or not: the run ends, pointing
// at the help.
TEST(Usage, MissingControlFileGetsItsExtensionAndEndsTheRun) {
  TempDir dir;
  const auto result = run_process(test::vorlix_binary(), {"zone2"}, dir.path().string(), kFixedClock);
  EXPECT_EQ(result.status, 254);
  EXPECT_EQ(after_banner(result.err), "ABORT -- Unable to open \"" + dir.host("zone2.CTL") +
                                          "\" for Input\nTry 'vorlix --help' for more information.\n\n");
  EXPECT_EQ(result.out, "");
  const auto bare = run_process(test::vorlix_binary(), {}, dir.path().string(), kFixedClock);
  EXPECT_EQ(bare.status, 254);
  EXPECT_EQ(after_banner(bare.err), "ABORT -- Unable to open \"" + dir.host("VORLIX.CTL") +
                                        "\" for Input\nTry 'vorlix --help' for more information.\n\n");
}

}  // namespace
}  // namespace vx
