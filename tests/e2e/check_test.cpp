// vorlix --check: segment files checked as a run checks submissions, each
// fault printed "FILE:LINE: message" with the line after it, nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

using test::ProcessResult;
using test::TempDir;

const std::string kHost = "Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\n";
const std::string kNode1 = ",1,Node_One,Here,Op,1-234-567-891,2400\n";
const std::string kNode2 = ",2,Node_Two,Here,Op,1-234-567-892,2400\n";
// An entry of 186 characters: read in two pieces, both refused on the same
// line number.
const std::string kCheckLongName(150, 'L');
const std::string kLongEntry = ",3," + kCheckLongName + ",Here,Op,1-234-567-893,2400,CM,XA\n";

class Check : public ::testing::Test {
 protected:
  ProcessResult check(std::vector<std::string> args) {
    args.insert(args.begin(), "--check");
    return test::run_process(test::vorlix_binary(), args, dir.path().string(), {{"TZ", "UTC"}});
  }

  // Every file of the directory with its bytes.
  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      files[e.path().filename().string()] = dir.read(e.path().filename().string());
    }
    return files;
  }

  TempDir dir;
};

TEST_F(Check, CleanFileSaysNothing) {
  dir.write("NET100", ";S Net 100\n" + kHost + kNode1 + "\n;S the end\n" + kNode2);
  const auto r = check({"NET100"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST_F(Check, RefusedEntriesAreShownWithTheirLineNumbers) {
  dir.write("net100.txt", ";S Net 100\n" + kHost + kLongEntry + "\n\n" + kNode1 +
                              ",4,Short_Phone,Here,Op,1-234,2400\n" + kNode2 + kNode1 +
                              ",5,Bad Speed,Here,Op,1-234-567-895,1234\n");
  const std::string before = dir.read("net100.txt");
  const auto r = check({"net100.txt"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  // The long entry is read whole and is sound, with a warning for its
  // length; the lines after it keep their numbers.
  EXPECT_EQ(r.out,
            "net100.txt:3: warning -- Entry of 186 characters; older programs read 159 at most\n"
            "    " + kLongEntry +
            "net100.txt:7: Phone number \"1-234\" has fewer than 3 parts\n"
            "    ,4,Short_Phone,Here,Op,1-234,2400\n"
            "net100.txt:9: Duplicate Node number -- \"1\"\n"
            "    ,1,Node_One,Here,Op,1-234-567-891,2400\n"
            "net100.txt:10: Invalid baud rate -- \"1234\"\n"
            "    ,5,Bad Speed,Here,Op,1-234-567-895,1234\n");
  EXPECT_EQ(dir.read("net100.txt"), before);
}

// Entries that are taken, but that some readers will not take as they are:
// warnings, one per entry and reason, and the file is clean.
TEST_F(Check, EntriesTakenWithAWarning) {
  const auto node = [](int number, std::size_t n) {
    const std::string head = "," + std::to_string(number) + ",Node,Here,Op,1-234-567-89" + std::to_string(number) + ",2400,";
    return head + std::string(n - head.size(), 'F');
  };
  const std::string n159 = node(1, 159);
  const std::string n160 = node(2, 160);
  const std::string n300 = node(3, 300);
  const std::string high = ",4,M\x81ller_BBS,K\xf6ln,Op,1-234-567-894,2400";
  dir.write("NET100", kHost + n159 + "\n" + n160 + "\n" + n300 + "\n" + high + "\n");
  const std::string length = " characters; older programs read 159 at most";
  const std::string named = "Characters above 127 in the system name and location are published as \"?\"";
  auto r = check({"NET100"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "NET100:3: warning -- Entry of 160" + length + "\n    " + n160 +
                       "\nNET100:4: warning -- Entry of 300" + length + "\n    " + n300 +
                       "\nNET100:5: warning -- " + named + "\n    " + high + "\n");
  r = check({"--format", "gcc", "NET100"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "NET100:3:1: warning: Entry of 160" + length + "\nNET100:4:1: warning: Entry of 300" + length +
                       "\nNET100:5:4: warning: " + named + "\n");
}

TEST_F(Check, SetStatementsApplyTheirPolicies) {
  dir.write("NET100", kHost + kNode1 + ",4,Short_Phone,Here,Op,1-234,2400\n" +
                          "Pvt,6,Private,Here,Op,-Unpublished-,2400\n");
  // The defaults: three phone parts, private nodes allowed.
  auto r = check({"NET100"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "NET100:3: Phone number \"1-234\" has fewer than 3 parts\n"
                   "    ,4,Short_Phone,Here,Op,1-234,2400\n");
  r = check({"--set", "MINPHONE 2", "NET100"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  r = check({"--set=MINPHONE 2", "--set", "private none", "NET100"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "NET100:4: Private nodes not allowed in this network\n"
                   "    Pvt,6,Private,Here,Op,-Unpublished-,2400\n");
}

TEST_F(Check, FileRejectedWholeAndTheWorstStatusOfSeveralFiles) {
  dir.write("NET100", kHost + kNode1);
  dir.write("NET200", "Host,200,Net_200,There,Op,1-234-567-000,9600\n" + kNode1 +
                          "Zone,2,Zone_Two,There,Op,1-234-567-002,9600\n" + kNode2);
  const auto r = check({"NET100", "NET200"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.out, "NET200:3: Unexpected \"Zone\" statement in Network file\n"
                   "    Zone,2,Zone_Two,There,Op,1-234-567-002,9600\n"
                   "NET200: the whole file would be rejected -- Unexpected \"Zone\" statement in Network file\n");
  // Checked as a hub's segment, a network file is wrong from its first line.
  const auto as_hub = check({"--kind", "hub", "NET100"});
  EXPECT_EQ(as_hub.status, 2) << as_hub.out << as_hub.err;
  EXPECT_EQ(as_hub.out, "NET100:1: Expected \"Hub 100\", got \"Host 100\"\n"
                        "    Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\n"
                        "NET100: the whole file would be rejected -- Expected \"Hub 100\", got \"Host 100\"\n");
  EXPECT_EQ(check({"--kind=net", "NET100"}).status, 0);
}

TEST_F(Check, UsageAndStatementErrorsAndUnreadableFiles) {
  dir.write("NET100", kHost + kNode1);
  const auto files = contents();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string usage =
      "Usage: vorlix --check [--config FILE] [--set 'STATEMENT ...']... [--kind zone|region|net|hub|node]\n"
      "                      [--base FILE] [--format text|gcc|json] [--name NAME] FILE... | -\n";
  const std::vector<Case> cases = {
      {{}, 255, usage},
      {{"--kind", "county", "NET100"}, 255, "--kind: \"county\" is none of zone, region, net, hub, node\n" + usage},
      {{"--set"}, 255, usage},
      {{"--frobnicate", "NET100"}, 255, "Unknown option \"--frobnicate\"\n" + usage},
      {{"--set", "MINPHONE 12", "NET100"}, 255, "MINPHONE argument \"12\" not in range 1 to 9\n"},
      {{"--set", "NOSUCH 1", "NET100"}, 255, "NOSUCH 1\n  -- Unknown keyword -- \"NOSUCH\"\n"},
      {{"--set", "DATA", "NET100"}, 255, "DATA\n -- Not a policy statement\n"},
      // A check writes nothing, not even a log.
      {{"--set", "LOGFILE check.log", "NET100"}, 255,
       "LOGFILE check.log\n -- Unable to open the log file \"" + dir.host("check.log") + "\" for appending\n"},
      {{"NET100", "NET999"}, 254, "NET999: cannot be read -- No such file\n"},
      {{"--format", "xml", "NET100"}, 255, "--format: \"xml\" is none of text, gcc, json\n" + usage},
      {{"--base", "NET999", "NET100"}, 254, "NET999: cannot be read -- No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const auto r = check(c.args);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(c.args);
  }
  EXPECT_EQ(contents(), files);
}

// A hub names its files by host paths that may lie outside the tree drive
// C: is mapped to; the check reads them there and names them as given. A
// control-file error is placed once, by the name given.
TEST_F(Check, HostPathsOutsideTheMappedDriveAreRead) {
  dir.mkdir("drive");
  dir.write("home/hub/net931.txt", ";S Net 931\n" + kHost + ",4,Short_Phone,Here,Op,1-234,2400\n");
  dir.write("home/hub/net931.ctl", "MAKE NET 100\nMINPHONE 3\nMINPHONE 12\n");
  const std::string list = dir.host("home/hub/net931.txt");
  const std::string ctl = dir.host("home/hub/net931.ctl");
  const std::map<std::string, std::string> drive = {{"TZ", "UTC"}, {"VORLIX_DRIVE_C", dir.host("drive")}};

  const auto plain = test::run_process(test::vorlix_binary(), {"--check", "--format", "gcc", list},
                                       dir.host("drive"), drive);
  EXPECT_EQ(plain.status, 1) << plain.out << plain.err;
  EXPECT_EQ(plain.out.rfind(list + ":3:", 0), 0u) << plain.out;
  EXPECT_EQ(plain.err, "");

  const auto relative = test::run_process(test::vorlix_binary(), {"--check", "../home/hub/net931.txt"},
                                          dir.host("drive"), drive);
  EXPECT_EQ(relative.status, 1) << relative.out << relative.err;
  EXPECT_EQ(relative.out.rfind("../home/hub/net931.txt:3: ", 0), 0u) << relative.out;

  const auto config = test::run_process(test::vorlix_binary(), {"--check", "--config", ctl, list},
                                        dir.host("drive"), drive);
  EXPECT_EQ(config.status, 255) << config.out << config.err;
  EXPECT_EQ(config.err, ctl + ":3: MINPHONE argument \"12\" not in range 1 to 9\n");
  EXPECT_EQ(dir.read("home/hub/net931.txt"), ";S Net 931\n" + kHost + ",4,Short_Phone,Here,Op,1-234,2400\n");
}

// The control file of --config is read as a run reads it: a byte-order mark
// skipped, lines whole (a long comment never turns into a statement), a
// line longer than a run takes is an error at its place.
TEST_F(Check, ConfigLinesAreReadWholeAsARunReadsThem) {
  dir.write("NET100", kHost + ",4,Short_Phone,Here,Op,1-234,2400\n");
  // Cut into pieces of 158 characters, the comment would end in a statement
  // that lets the short phone number pass.
  dir.write("whole.ctl", "\xEF\xBB\xBFMAKE NET 100\n;" + std::string(157, 'x') + "MINPHONE 2\n");
  const auto whole = check({"--config", "whole.ctl", "NET100"});
  EXPECT_EQ(whole.status, 1) << whole.out << whole.err;
  EXPECT_EQ(whole.out.rfind("NET100:2: Phone number \"1-234\" has fewer than 3 parts\n", 0), 0u) << whole.out;
  EXPECT_EQ(whole.err, "");

  dir.write("long.ctl", "MAKE NET 100\nMINPHONE 2 ;" + std::string(1020, 'y') + "\nMINPHONE 12\n");
  const auto too_long = check({"--config", "long.ctl", "NET100"});
  EXPECT_EQ(too_long.status, 255) << too_long.out << too_long.err;
  EXPECT_EQ(too_long.err.rfind("long.ctl:2: MINPHONE 2 ;yyy", 0), 0u) << too_long.err;
  EXPECT_NE(too_long.err.find("...\n -- Line longer than 1024 characters\n"
                              "long.ctl:3: MINPHONE argument \"12\" not in range 1 to 9\n"),
            std::string::npos)
      << too_long.err;
}

}  // namespace
}  // namespace vx
