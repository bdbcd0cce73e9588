// Whole runs in this process: what the run sequence itself decides (exit
// status, console lines, batch line, submission) around the other modules.
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/env.h"
#include "support/fault_env.h"
#include "support/expected_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

using test::ScopedEnvVar;
using test::TempDir;

class RunSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"MASTER", "OUT", "MSGS"}) dir.mkdir(d);
  }

  void write_control(const std::string& data_lines) {
    dir.write("VX.CTL", "MAKE NETWORK 123\n"
                        "NAME Testnet\n"
                        "NETADDRESS 2:123/0\n"
                        "MASTER " + dir.program("MASTER") + "\n"
                        "OUTPATH " + dir.program("OUT") + "\n"
                        "MESSAGES " + dir.program("MSGS") + "\n"
                        "OUTFILE NODELIST\n"
                        "BATCHFILE " + dir.program("AFTER.BAT") + "\n"
                        "CALLEDBATCHFILE UPDNL.BAT\n"
                        "SUBMIT 2:25/0\n"
                        "DATA\n" + data_lines);
  }

  int run(std::vector<std::string> switches) {
    out.take();
    err.take();
    auto env = make_posix_env(&out, &err);
    std::vector<std::string> args = {"vorlix", dir.program("VX")};  // ".CTL" is added
    args.insert(args.end(), switches.begin(), switches.end());
    return run_vorlix(*env, args);
  }

  std::vector<std::string> files(const std::string& sub) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / sub))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  ScopedEnvVar now_{"VORLIX_NOW", "953121600"};  // Wednesday 15 March 2000, 12:00
  ScopedEnvVar tz_{"TZ", "UTC"};
  MemoryStream out;
  MemoryStream err;
};

const char* const kGoodData =
    "Host,123,Gateway,Riverton,Ann_Host,2-555-123-0000,9600,CM\n"
    ",1,Node_One,Riverton,Bob_Miller,2-555-123-0001,9600,CM\n";

TEST_F(RunSequenceTest, FirstIssueIsPublishedBatchedAndSent) {
  write_control(kGoodData);
  EXPECT_EQ(run({}), 0) << err.data();

  EXPECT_EQ(out.data().rfind("Begin processing NODELIST -- 12:00, Wednesday, March 15, 2000\n\n", 0), 0u)
      << out.data();
  const std::string list = dir.read("OUT/NODELIST.077");
  const std::string header = ";A Host Nodelist for Friday, March 17, 2000 -- Day number 077 : ";
  ASSERT_EQ(list.rfind(header, 0), 0u) << list;
  const std::size_t body = list.find("\r\n") + 2;
  ASSERT_EQ(list.back(), '\x1A');
  const std::string digits = test::crc5(list.substr(body, list.size() - body - 1));
  EXPECT_EQ(list.substr(header.size(), 7), std::string(digits) + "\r\n");

  EXPECT_EQ(dir.read("AFTER.BAT"), "UPDNL.BAT " + dir.program("OUT") + "\\NODELIST no-diff 0 7 7 0 7 0\r\n");
  const std::string sending = "\nSending \"" + dir.host("OUT/NODELIST.077") + "\" to 25/0\n";
  EXPECT_NE(out.data().find(sending), std::string::npos) << out.data();
  EXPECT_EQ(files("MSGS").size(), 1u);
  const std::string closing = "\nCRC = " + std::string(digits) + "\n\n";
  EXPECT_EQ(out.data().substr(out.data().size() - closing.size()), closing);
}

TEST_F(RunSequenceTest, UnchangedIssueIsNeitherBatchedNorSent) {
  write_control(kGoodData);
  ASSERT_EQ(run({}), 0) << err.data();
  std::filesystem::remove(dir.host("AFTER.BAT"));
  const std::string first = dir.read("OUT/NODELIST.077");

  EXPECT_EQ(run({}), 0) << err.data();
  EXPECT_FALSE(dir.exists("AFTER.BAT"));
  EXPECT_EQ(out.data().find("Sending"), std::string::npos) << out.data();
  EXPECT_EQ(files("MSGS").size(), 1u);
  EXPECT_EQ(files("OUT"), std::vector<std::string>{"NODELIST.077"});
  EXPECT_EQ(dir.read("OUT/NODELIST.077"), first);
}

// A mailer that keeps its busy flag past the wait stops the run before it
// has changed anything; the next run publishes the issue and queues it
// once. (Were the issue published first, the next run would find it
// unchanged and never send it.)
TEST_F(RunSequenceTest, MailerBusyPastTheWaitStopsBeforeTheIssueIsPublished) {
  dir.mkdir("OUTB");
  write_control(kGoodData);
  std::string ctl = dir.read("VX.CTL");
  ctl.insert(ctl.find("DATA\n"), "OUTBOUND " + dir.program("OUTB") + "\n");
  dir.write("VX.CTL", ctl);
  dir.write("OUTB/00190000.bsy", "");
  const auto run_with_mailer = [&](int held_for) {
    out.take();
    err.take();
    // The pauses take no time; the busy flag of the next coordinator's node
    // is the mailer's (held by a call) until the run has paused held_for times.
    test::FaultEnv env(make_posix_env(&out, &err));
    env.on_pause([&](int) {
      if (env.pauses() == held_for) std::filesystem::remove(dir.host("OUTB/00190000.bsy"));
    });
    return run_vorlix(env, {"vorlix", dir.program("VX")});
  };

  EXPECT_EQ(run_with_mailer(1000), 254);
  EXPECT_NE(err.data().find(dir.host("OUTB/00190000.bsy")), std::string::npos) << err.data();
  EXPECT_NE(err.data().find("still held by the mailer after a minute -- nothing was changed; the next run does "
                            "this week's work"),
            std::string::npos)
      << err.data();
  EXPECT_EQ(files("OUT"), std::vector<std::string>{});
  EXPECT_FALSE(dir.exists("OUTB/00190000.flo"));
  EXPECT_TRUE(dir.exists("OUTB/00190000.bsy"));  // the mailer's, left alone

  // The call ends during the next run's wait.
  EXPECT_EQ(run_with_mailer(2), 0) << err.data();
  EXPECT_EQ(files("OUT"), std::vector<std::string>{"NODELIST.077"});
  EXPECT_EQ(dir.read("OUTB/00190000.flo"), dir.host("OUT/NODELIST.077") + "\n");
  EXPECT_FALSE(dir.exists("OUTB/00190000.bsy"));
}

TEST_F(RunSequenceTest, CheckingRunMakesNoList) {
  write_control(kGoodData);
  EXPECT_EQ(run({"/T"}), 3) << err.data();
  EXPECT_TRUE(files("OUT").empty());
  EXPECT_FALSE(dir.exists("AFTER.BAT"));
  EXPECT_EQ(out.data().substr(out.data().size() - 14), "\nCRC = 00000\n\n");
}

TEST_F(RunSequenceTest, ErrorInOwnDataEndsTheRun) {
  write_control(std::string(kGoodData) + "Bogus,2,Node_Two,Riverton,Cy_Dunn,2-555-123-0002,9600,CM\n");
  EXPECT_EQ(run({}), 255);
  const std::string abort = "ABORT -- Fatal error in " + dir.host("VX.CTL") + "\n";
  ASSERT_GE(err.data().size(), abort.size());
  EXPECT_EQ(err.data().substr(err.data().size() - abort.size()), abort);
  EXPECT_EQ(out.data().find("CRC = "), std::string::npos);
  EXPECT_TRUE(files("OUT").empty());  // the unfinished list is removed
  EXPECT_FALSE(dir.exists("AFTER.BAT"));
}

}  // namespace
}  // namespace vx
