// Program arguments into the configuration.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include "core/run_context.h"

namespace vx {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  // The parser expects the program's name as the first argument, so it is put in front here and
  // the tests list only what follows it.
  void parse(std::vector<std::string> args) {
    args.insert(args.begin(), "vorlix");
    std::string wrong;
    EXPECT_TRUE(parse_command_line(run.cfg, args, wrong)) << wrong;
  }
  // env has to stay declared before run: members are built in this order and destroyed in the
  // reverse one, and run is built from *env.
  std::unique_ptr<Env> env = make_posix_env();
  vx::Run run{*env};
};

// Each row gives the whole expected state, defaults included; the first row, without arguments,
// shows those defaults.
TEST_F(CommandLineTest, SwitchesFillTheConfiguration) {
  struct Case {
    std::vector<std::string> args;
    ProcessMode process_mode;
    int test_switch;
    const char* merge_list;
    const char* control_file;
  };
  // Short switches are read in either letter case, and a merge list's name is put in capitals,
  // whereas a control file's name stays as typed. Of /T and /P the later one decides process_mode,
  // but /P does not clear the test_switch that /T has set. An empty value, as in "/M=", counts as
  // none and gives NODELIST. The "--zone" row shows only that the switch is accepted and not taken
  // for a file; its effect is in none of these columns.
  const Case cases[] = {
      {{}, ProcessMode::Normal, 0, "", "VORLIX.CTL"},
      {{"/p"}, ProcessMode::Forced, 0, "", "VORLIX.CTL"},
      {{"-P"}, ProcessMode::Forced, 0, "", "VORLIX.CTL"},
      {{"/PROC"}, ProcessMode::Forced, 0, "", "VORLIX.CTL"},
      {{"/PROCESSING"}, ProcessMode::Forced, 0, "", "VORLIX.CTL"},
      {{"/T"}, ProcessMode::Checking, 1, "", "VORLIX.CTL"},
      {{"/T", "/P"}, ProcessMode::Forced, 1, "", "VORLIX.CTL"},  // list made, self-notification stays off
      {{"/P", "/T"}, ProcessMode::Checking, 1, "", "VORLIX.CTL"},
      {{"/M"}, ProcessMode::Normal, 0, "NODELIST", "VORLIX.CTL"},
      {{"/M="}, ProcessMode::Normal, 0, "NODELIST", "VORLIX.CTL"},
      {{"-MERGE"}, ProcessMode::Normal, 0, "NODELIST", "VORLIX.CTL"},
      {{"/M=nodelist"}, ProcessMode::Normal, 0, "NODELIST", "VORLIX.CTL"},
      {{"/M=zone2"}, ProcessMode::Normal, 0, "ZONE2", "VORLIX.CTL"},
      {{"/m=c:\\nl\\dist=x"}, ProcessMode::Normal, 0, "C:\\NL\\DIST=X", "VORLIX.CTL"},  // value after the first "="
      {{"zone2.ctl"}, ProcessMode::Normal, 0, "", "zone2.ctl"},
      // Anything but a slash or dash and a word of letters names the file.
      {{"/srv/nodelist/region93.ctl"}, ProcessMode::Normal, 0, "", "/srv/nodelist/region93.ctl"},
      {{"./region.ctl", "/T"}, ProcessMode::Checking, 1, "", "./region.ctl"},
      {{"../x.ctl"}, ProcessMode::Normal, 0, "", "../x.ctl"},
      {{"/net2.ctl"}, ProcessMode::Normal, 0, "", "/net2.ctl"},
      {{"-x.ctl"}, ProcessMode::Normal, 0, "", "-x.ctl"},
      {{"/"}, ProcessMode::Normal, 0, "", "/"},
      {{"-"}, ProcessMode::Normal, 0, "", "-"},
      {{"/P", "--", "/T"}, ProcessMode::Forced, 0, "", "/T"},
      {{"--", "--test"}, ProcessMode::Normal, 0, "", "--test"},
      // The long forms.
      {{"--process"}, ProcessMode::Forced, 0, "", "VORLIX.CTL"},
      {{"--test", "net.ctl"}, ProcessMode::Checking, 1, "", "net.ctl"},
      {{"--merge"}, ProcessMode::Normal, 0, "NODELIST", "VORLIX.CTL"},
      {{"--merge=zone2"}, ProcessMode::Normal, 0, "ZONE2", "VORLIX.CTL"},
      {{"--zone"}, ProcessMode::Normal, 0, "", "VORLIX.CTL"},
  };
  for (const Case& c : cases) {
    // Every row needs its own Run, because settings stay in cfg: after the row "/P", "/T" the row
    // "/M" would still find test_switch at 1 instead of 0.
    vx::Run fresh(*env);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "vorlix");
    std::string wrong;
    EXPECT_TRUE(parse_command_line(fresh.cfg, args, wrong)) << wrong;
    std::string shown;
    // Many rows expect the same values, so the arguments are joined to tell in a failure message
    // which row it was.
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(fresh.cfg.process_mode, c.process_mode) << shown;
    EXPECT_EQ(fresh.cfg.test_switch, c.test_switch) << shown;
    EXPECT_EQ(fresh.cfg.merge_list, c.merge_list) << shown;
    EXPECT_EQ(fresh.cfg.control_file_name, c.control_file) << shown;
  }
}

TEST_F(CommandLineTest, NameSwitchNamesTheCompositeListOverTheStatement) {
  // Unlike the merge list, this name keeps its letter case. It also has to outlast the assignment
  // to net_name below, so the switch's value cannot be kept in net_name alone.
  parse({"/N=Testnet"});
  run.cfg.net_name = "Othernet";  // a NAME statement read later
  EXPECT_EQ(run.cfg.kind_name(0), "Testnet");
}

TEST_F(CommandLineTest, NetnameLongFormTakesItsValueEitherWay) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"vorlix", "--netname=Testnet"},
                                               std::vector<std::string>{"vorlix", "--netname", "Testnet"}}) {
    vx::Run fresh(*env);
    std::string wrong;
    // An ASSERT, since the checks below mean nothing once the parse has failed.
    ASSERT_TRUE(parse_command_line(fresh.cfg, args, wrong)) << wrong;
    fresh.cfg.net_name = "Othernet";
    EXPECT_EQ(fresh.cfg.kind_name(0), "Testnet");
    // In the second form the name is an argument of its own; the default here shows that "Testnet"
    // was used up as the value and not taken for a control file as well.
    EXPECT_EQ(fresh.cfg.control_file_name, "VORLIX.CTL");
  }
}

// The short switch may stand without a value and is then passed over, while "--netname" without
// one is an error, as the table of faulty arguments shows.
TEST_F(CommandLineTest, NameSwitchWithoutValueChangesNothing) {
  for (const char* arg : {"/N", "/N=", "-NAME"}) {
    vx::Run fresh(*env);
    std::string wrong;
    EXPECT_TRUE(parse_command_line(fresh.cfg, {"vorlix", arg}, wrong));
    fresh.cfg.net_name = "Fromfile";
    EXPECT_EQ(fresh.cfg.kind_name(0), "Fromfile") << arg;
  }
}

// Kinds 1 and 2 both read "Zone" after the switch; kind 3 is checked to show that it is left
// alone.
TEST_F(CommandLineTest, ZoneSwitchNamesRegionsAsZones) {
  parse({"/z"});
  EXPECT_EQ(run.cfg.kind_name(2), "Zone");
  EXPECT_EQ(run.cfg.kind_name(1), "Zone");
  EXPECT_EQ(run.cfg.kind_name(3), "Host");
}

TEST_F(CommandLineTest, FaultyArgumentsAreNamedAndStopTheParse) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The long forms must match exactly: "--PROCESS" and "--proc" fail although "/PROC" is accepted.
  // For the short ones a right first letter is not enough, as "/PX" shows. The messages quote the
  // argument as typed, with its value, so "/P=3" is named whole.
  const Case cases[] = {
      {{"/PX"}, "unknown switch \"/PX\""},
      {{"/Q"}, "unknown switch \"/Q\""},
      {{"-X=1"}, "unknown switch \"-X=1\""},
      {{"/etc"}, "unknown switch \"/etc\""},  // a word of letters is a switch
      {{"--bogus"}, "unknown switch \"--bogus\""},
      {{"--PROCESS"}, "unknown switch \"--PROCESS\""},
      {{"--proc"}, "unknown switch \"--proc\""},
      {{"/P=3"}, "switch \"/P=3\" takes no value"},
      {{"--test=1"}, "switch \"--test=1\" takes no value"},
      {{"--netname"}, "switch \"--netname\" needs a value"},
      {{"a.ctl", "b.ctl"}, "a second control file \"b.ctl\" (the first is \"a.ctl\")"},
      {{"a.ctl", "--", "b.ctl"}, "a second control file \"b.ctl\" (the first is \"a.ctl\")"},
  };
  for (const Case& c : cases) {
    vx::Run fresh(*env);
    // The faulty argument is placed between /T and /P, which set process_mode differently, so the
    // mode left at the end tells how far the parse came. The "--netname" row has no /P behind it
    // and shows only that /T was applied.
    std::vector<std::string> args = {"vorlix", "/T"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.args.back() != "--netname") args.push_back("/P");  // else it would be the name
    std::string wrong;
    EXPECT_FALSE(parse_command_line(fresh.cfg, args, wrong)) << c.error;
    EXPECT_EQ(wrong, c.error);
    EXPECT_EQ(fresh.cfg.process_mode, ProcessMode::Checking) << c.error;  // /T applied, /P never looked at
  }
}

}  // namespace
}  // namespace vx
