// Hatching in this process: the file-echo hub's busy flag is honoured as the
// next coordinator's is, and a TIC that cannot be written fails the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/env.h"
#include "run/run_sequence.h"
#include "support/fault_env.h"
#include "support/run_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tic_check.h"

namespace vx {
namespace {

using test::ScopedEnvVar;
using test::TempDir;

class HatchOutboundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"MASTER", "OUT", "OUTB"}) dir.mkdir(d);
    dir.write("VX.CTL", "MAKE NETWORK 123\n"
                        "NETADDRESS 2:123/0\n"
                        "MASTER " + dir.program("MASTER") + "\n"
                        "OUTPATH " + dir.program("OUT") + "\n"
                        "OUTFILE NODELIST\n"
                        "OUTBOUND " + dir.program("OUTB") + "\n"
                        "HATCH LIST R2NL\n"
                        "HATCHTO 2:25/1 PW\n"
                        "DATA\n"
                        "Host,123,Gateway,Riverton,Ann_Host,2-555-123-0000,9600,CM\n"
                        ",1,Node_One,Riverton,Bob_Miller,2-555-123-0001,9600,CM\n");
  }

  // A run whose pauses take no time; the hub's busy flag is the mailer's
  // until the run has paused held_for times.
  int run_with_mailer(int held_for, const test::FaultPredicate& failing = nullptr) {
    out.take();
    err.take();
    test::FaultEnv env(make_posix_env(&out, &err));
    env.on_pause([&](int) {
      if (env.pauses() == held_for) std::filesystem::remove(dir.host("OUTB/00190001.bsy"));
    });
    if (failing) env.fail_matching(failing, ENOSPC);
    return run_vorlix(env, {"vorlix", dir.program("VX")});
  }

  std::set<std::string> files(const std::string& sub) const { return test::names_in(dir.path() / sub); }

  TempDir dir;
  ScopedEnvVar now_{"VORLIX_NOW", "953121600"};  // Wednesday 15 March 2000, 12:00
  ScopedEnvVar tz_{"TZ", "UTC"};
  MemoryStream out;
  MemoryStream err;
};

// The hub's flag is taken with the next coordinator's, before the run moves
// an upload or writes a message: a mailer that keeps it stops a run that has
// changed nothing.
TEST_F(HatchOutboundTest, HubBusyPastTheWaitStopsBeforeTheIssueIsPublished) {
  dir.write("OUTB/00190001.bsy", "");
  EXPECT_EQ(run_with_mailer(1000), 254);
  EXPECT_NE(err.data().find(dir.host("OUTB/00190001.bsy")), std::string::npos) << err.data();
  EXPECT_NE(err.data().find("nothing was changed; the next run does this week's work"), std::string::npos)
      << err.data();
  EXPECT_EQ(files("OUT"), std::set<std::string>{});
  EXPECT_EQ(files("OUTB"), std::set<std::string>{"00190001.bsy"});  // the mailer's, left alone

  // The call ends during the next run's wait: the issue is published and hatched.
  EXPECT_EQ(run_with_mailer(2), 0) << err.data();
  EXPECT_EQ(files("OUT"), std::set<std::string>{"NODELIST.077"});
  const std::set<std::string> outbound = files("OUTB");
  ASSERT_EQ(outbound.size(), 2u);
  EXPECT_EQ(*outbound.begin(), "00190001.flo");
  const std::string tic = *outbound.rbegin();
  EXPECT_EQ(tic.size(), 12u);
  EXPECT_EQ(dir.read("OUTB/00190001.flo"), dir.host("OUT/NODELIST.077") + "\n^" + dir.host("OUTB/" + tic) + "\n");
  EXPECT_EQ(test::check_tic(dir.read("OUTB/" + tic), "2:25/1", dir.read("OUT/NODELIST.077")),
            std::vector<std::string>{});
}

TEST_F(HatchOutboundTest, TicThatCannotBeWrittenFailsTheRunNamingIt) {
  const auto tic_write = [](const test::FaultOperation& op) {
    std::string path = op.path;
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::toupper(c); });
    return op.op == test::FaultOp::Open && op.access != Access::Read && path.find("OUTB") != std::string::npos &&
           path.find(".BSY") == std::string::npos && path.find(".FLO") == std::string::npos;
  };
  EXPECT_EQ(run_with_mailer(0, tic_write), 254);
  EXPECT_NE(err.data().find("Unable to write TIC file"), std::string::npos) << err.data();
  EXPECT_NE(err.data().find("\"NODELIST.077\" not hatched into R2NL for 2:25/1"), std::string::npos) << err.data();
  // Nothing is queued for the hub, and its busy flag is given up.
  EXPECT_EQ(files("OUTB"), std::set<std::string>{});
}

}  // namespace
}  // namespace vx
