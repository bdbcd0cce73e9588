// Program arguments into the configuration.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include "core/fatal.h"
#include "core/run_context.h"

namespace vx {
namespace {

constexpr const char* kUsage =
    "\n\tUsage: vorlix [<config file>] [/P | /T] [/M[=<nodelist>]] [/N=<netname>] [/Z]\n";

class CommandLineTest : public ::testing::Test {
 protected:
  void parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vorlix");
    parse_command_line(run.cfg, args);
  }
  std::unique_ptr<Env> env = make_posix_env();
  vx::Run run{*env};
};

TEST_F(CommandLineTest, SwitchesFillTheConfiguration) {
  struct Case {
    std::vector<std::string> args;
    int process_mode;
    int test_switch;
    const char* merge_list;
    const char* control_file;
  };
  const Case cases[] = {
      {{}, 1, 0, "", "VORLIX.CTL"},
      {{"/p"}, 3, 0, "", "VORLIX.CTL"},
      {{"-P"}, 3, 0, "", "VORLIX.CTL"},
      {{"/PROC"}, 3, 0, "", "VORLIX.CTL"},
      {{"/PROCESSING"}, 3, 0, "", "VORLIX.CTL"},
      {{"/T"}, 0, 1, "", "VORLIX.CTL"},
      {{"/T", "/P"}, 3, 1, "", "VORLIX.CTL"},  // list made, self-notification stays off
      {{"/P", "/T"}, 0, 1, "", "VORLIX.CTL"},
      {{"/M"}, 1, 0, "NODELIST", "VORLIX.CTL"},
      {{"/M="}, 1, 0, "NODELIST", "VORLIX.CTL"},
      {{"-MERGE"}, 1, 0, "NODELIST", "VORLIX.CTL"},
      {{"/M=nodelist"}, 1, 0, "NODELIST", "VORLIX.CTL"},
      {{"/M=zone2"}, 1, 0, "ZONE2", "VORLIX.CTL"},
      {{"/m=c:\\nl\\dist=x"}, 1, 0, "C:\\NL\\DIST=X", "VORLIX.CTL"},  // value after the first "="
      {{"/"}, 1, 0, "NODELIST", "VORLIX.CTL"},                        // empty word selects MERGE
      {{"-"}, 1, 0, "NODELIST", "VORLIX.CTL"},
      {{"zone2.ctl"}, 1, 0, "", "zone2.ctl"},
      {{"first", "second"}, 1, 0, "", "second"},
      {{"first", "/T", "second"}, 0, 1, "", "second"},
  };
  for (const Case& c : cases) {
    vx::Run fresh(*env);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "vorlix");
    parse_command_line(fresh.cfg, args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(fresh.cfg.process_mode, c.process_mode) << shown;
    EXPECT_EQ(fresh.cfg.test_switch, c.test_switch) << shown;
    EXPECT_EQ(fresh.cfg.merge_list, c.merge_list) << shown;
    EXPECT_EQ(fresh.cfg.control_file_name, c.control_file) << shown;
  }
}

TEST_F(CommandLineTest, NameSwitchNamesTheCompositeListOverTheStatement) {
  parse({"/N=Testnet"});
  run.cfg.net_name = "Othernet";  // a NAME statement read later
  EXPECT_EQ(run.cfg.kind_name(0), "Testnet");
}

TEST_F(CommandLineTest, NameSwitchWithoutValueChangesNothing) {
  for (const char* arg : {"/N", "/N=", "-NAME"}) {
    vx::Run fresh(*env);
    parse_command_line(fresh.cfg, {"vorlix", arg});
    fresh.cfg.net_name = "Fromfile";
    EXPECT_EQ(fresh.cfg.kind_name(0), "Fromfile") << arg;
  }
}

TEST_F(CommandLineTest, ZoneSwitchNamesRegionsAsZones) {
  parse({"/z"});
  EXPECT_EQ(run.cfg.kind_name(2), "Zone");
  EXPECT_EQ(run.cfg.kind_name(1), "Zone");
  EXPECT_EQ(run.cfg.kind_name(3), "Host");
}

TEST_F(CommandLineTest, UnknownSwitchEndsWithUsageAfterEarlierSwitchesTookEffect) {
  for (const char* bad : {"/PX", "/Q", "-X=1"}) {
    vx::Run fresh(*env);
    try {
      parse_command_line(fresh.cfg, {"vorlix", "/T", bad, "/P", "later.ctl"});
      ADD_FAILURE() << bad << " accepted";
    } catch (const FatalAbort& abort) {
      EXPECT_EQ(abort.code, 255) << bad;
      EXPECT_NE(abort.selector, 0) << bad;
      EXPECT_EQ(abort.message, kUsage) << bad;
    }
    EXPECT_EQ(fresh.cfg.process_mode, 0) << bad;  // /T applied, /P never looked at
    EXPECT_EQ(fresh.cfg.control_file_name, "VORLIX.CTL") << bad;
  }
}

}  // namespace
}  // namespace vx
