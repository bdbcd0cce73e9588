// The submission through a Binkley-style outbound: the flow file's place and
// name for each flavour and zone, and appending to what the mailer queued.
#include "msg/flow_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include <filesystem>

#include "core/fatal.h"
#include "support/fault_env.h"

#include "msg/messages.h"
#include "support/run_fixture.h"

namespace vx {
namespace {

TEST(FlowFilePath, FlavourZoneNetAndNode) {
  struct Case {
    NetAddress dest;
    int flags;
    const char* path;
  };
  const Case cases[] = {
      {{1, 100, 0}, 0, "C:\\FTN\\OUTBOUND\\00640000.flo"},
      {{0, 100, 0}, 0, "C:\\FTN\\OUTBOUND\\00640000.flo"},   // no zone: the own one
      {{1, 100, 500}, MSG_CRASH, "C:\\FTN\\OUTBOUND\\006401f4.clo"},
      {{1, 100, 500}, MSG_HOLD, "C:\\FTN\\OUTBOUND\\006401f4.hlo"},
      {{1, 100, 500}, MSG_CRASH | MSG_HOLD, "C:\\FTN\\OUTBOUND\\006401f4.clo"},
      {{1, 100, 500}, MSG_INTL, "C:\\FTN\\OUTBOUND\\006401f4.flo"},
      {{2, 5020, 1}, 0, "C:\\FTN\\OUTBOUND.002\\139c0001.flo"},
      {{26, 65535, 65535}, MSG_HOLD, "C:\\FTN\\OUTBOUND.01a\\ffffffff.hlo"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flow_file_path("C:\\FTN\\OUTBOUND", 1, c.dest, c.flags), c.path);
    EXPECT_EQ(flow_file_path("C:\\FTN\\OUTBOUND\\", 1, c.dest, c.flags), c.path);
  }
}

class FlowFileTest : public test::RunTest {
 protected:
  void SetUp() override {
    dir.mkdir("OUT");
    dir.mkdir("OUTBOUND");
    dir.write("OUT/NODELIST.Z77", "archive");
    start();
    run->cfg.outbound_dir = dir.program("OUTBOUND");
    run->cfg.own_address = {1, 100, 0};
  }
  std::string list() const { return dir.program("OUT\\NODELIST.Z77"); }
  std::string host_list() const { return dir.host("OUT/NODELIST.Z77"); }
  // The list queued for dest in the outbound of the run.
  Status queue(const NetAddress& dest) { return queue_in_outbound(*env, run->cfg, dest, list()).status(); }
};

TEST_F(FlowFileTest, EachFlavourAndAnotherZoneGetTheirFlowFile) {
  struct Case {
    int send_flags;
    NetAddress dest;
    const char* file;
  };
  const Case cases[] = {
      {0x100, {1, 1, 0}, "OUTBOUND/00010000.flo"},
      {0x100 | MSG_CRASH << 8, {1, 1, 0}, "OUTBOUND/00010000.clo"},
      {0x100 | MSG_HOLD << 8, {1, 1, 0}, "OUTBOUND/00010000.hlo"},
      {0x100, {2, 2, 0}, "OUTBOUND.002/00020000.flo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    run->cfg.message_flags = c.send_flags;
    EXPECT_TRUE(queue(c.dest).ok());
    EXPECT_EQ(dir.read(c.file), host_list() + "\n");
  }
}

// What the mailer queued stays; a line for the file is added once, and a
// file the mailer left without a final line end gets one first.
TEST_F(FlowFileTest, AppendsToAnExistingFlowFileOnce) {
  run->cfg.message_flags = 0x100;
  dir.write("OUTBOUND/00010000.flo", "^/var/spool/ftn/out/mail.pkt\n#/srv/files/tic.zip");
  EXPECT_TRUE(queue({1, 1, 0}).ok());
  EXPECT_TRUE(queue({1, 1, 0}).ok());
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"),
            "^/var/spool/ftn/out/mail.pkt\n#/srv/files/tic.zip\n" + host_list() + "\n");

  // A line that names the file with a deletion mark counts as there.
  dir.write("OUTBOUND/00010000.flo", "^" + host_list() + "\r\n");
  EXPECT_TRUE(queue({1, 1, 0}).ok());
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"), "^" + host_list() + "\r\n");
}

class FlowBusyFlagTest : public FlowFileTest {
 protected:
  void SetUp() override {
    FlowFileTest::SetUp();
    // Pauses take no time; the mailer lets go of its flag at the pause
    // release_at.
    auto wrapped = std::make_unique<test::FaultEnv>(make_posix_env(&out, &err));
    busy = wrapped.get();
    busy->on_pause([this](int) {
      if (busy->pauses() == release_at) std::filesystem::remove(dir.host("OUTBOUND/00010000.bsy"));
    });
    // Whether the flag is there each time a file (but the flag itself)
    // takes its final name.
    busy->on_operation([this](const test::FaultOperation& op) {
      const bool flag_itself = op.other.size() >= 4 && op.other.substr(op.other.size() - 4) == ".bsy";
      if ((op.op == test::FaultOp::Rename || op.op == test::FaultOp::Replace) && !flag_itself)
        flag_seen_on_rename.push_back(std::filesystem::exists(dir.host("OUTBOUND/00010000.bsy")));
    });
    start(std::move(wrapped));
    run->cfg.outbound_dir = dir.program("OUTBOUND");
    run->cfg.own_address = {1, 100, 0};
    run->cfg.message_flags = 0x100;
  }
  test::FaultEnv* busy = nullptr;
  int release_at = -1;  // the pause at which the mailer lets go (never: -1)
  std::vector<bool> flag_seen_on_rename;
};

// The flow file changes only while this run holds the node's busy flag, and
// the flag is gone afterwards.
TEST_F(FlowBusyFlagTest, FlowFileIsWrittenUnderTheBusyFlag) {
  dir.write("OUTBOUND/00010000.flo", "^/var/spool/ftn/out/mail.pkt\n");
  EXPECT_TRUE(queue({1, 1, 0}).ok());
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"), "^/var/spool/ftn/out/mail.pkt\n" + host_list() + "\n");
  EXPECT_EQ(flag_seen_on_rename, std::vector<bool>{true});
  EXPECT_EQ(busy->pauses(), 0);
  EXPECT_EQ(names_in("OUTBOUND"), (std::set<std::string>{"00010000.flo"}));
}

// The mailer holds the flag for ever (a call in progress, or a flag it left
// behind): after a minute of waiting the run stops with 254 naming the
// flag; the mailer's flag and flow file stay as they were.
TEST_F(FlowBusyFlagTest, AFlagHeldForAMinuteStopsTheRun) {
  dir.write("OUTBOUND/00010000.bsy", "");
  dir.write("OUTBOUND/00010000.flo", "^/var/spool/ftn/out/mail.pkt\n");
  {
    const Status queued = queue({1, 1, 0});
    ASSERT_FALSE(queued.ok()) << "the run went on";
    EXPECT_EQ(exit_code(exit_status_of(queued)), 254);
    // Both named by their host paths.
    EXPECT_NE(queued.message().find(dir.host("OUTBOUND/00010000.bsy")), std::string::npos) << queued.message();
    EXPECT_NE(queued.message().find("issue \"" + host_list() + "\" not sent to 1:1/0"), std::string::npos)
        << queued.message();
  }
  EXPECT_EQ(busy->pauses(), kBusyFlagWaitSteps);
  EXPECT_EQ(busy->paused_ms(), 60000);
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"), "^/var/spool/ftn/out/mail.pkt\n");
  EXPECT_TRUE(dir.exists("OUTBOUND/00010000.bsy"));
  EXPECT_NE(out.data().find("Waiting for the mailer's busy flag " + dir.host("OUTBOUND/00010000.bsy") + "\n"),
            std::string::npos)
      << out.data();
}

// A flow file that is there but cannot be read is not written over (what
// the mailer queued would be lost): the failure names it and says the issue
// was not sent, and the busy flag taken for it is gone again.
TEST_F(FlowBusyFlagTest, AFlowFileThatCannotBeReadIsLeftAsItWas) {
  dir.write("OUTBOUND/00010000.flo", "^/var/spool/ftn/out/mail.pkt\n");
  busy->fail_matching(
      [](const test::FaultOperation& op) {
        return op.op == test::FaultOp::Open && op.access == Access::Read && op.path.size() > 4 &&
               op.path.substr(op.path.size() - 4) == ".flo";
      },
      EACCES);
  const Status queued = queue({1, 1, 0});
  ASSERT_FALSE(queued.ok());
  EXPECT_EQ(exit_code(exit_status_of(queued)), 254);
  EXPECT_EQ(queued.message().rfind("Unable to read flow file " + dir.host("OUTBOUND/00010000.flo") + " (", 0), 0u)
      << queued.message();
  EXPECT_NE(queued.message().find(") -- issue \"" + host_list() + "\" not sent to 1:1/0"), std::string::npos)
      << queued.message();
  EXPECT_EQ(files_in("OUTBOUND"), (std::map<std::string, std::string>{
                                      {"00010000.flo", "^/var/spool/ftn/out/mail.pkt\n"}}));
}

// The mailer ends its call within the minute: the line goes in then, once.
TEST_F(FlowBusyFlagTest, AFlagGivenUpWithinTheMinuteLetsTheLineIn) {
  dir.write("OUTBOUND/00010000.bsy", "");
  release_at = 3;
  EXPECT_TRUE(queue({1, 1, 0}).ok());
  EXPECT_EQ(busy->pauses(), 3);
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"), host_list() + "\n");
  EXPECT_FALSE(dir.exists("OUTBOUND/00010000.bsy"));
  // A second run queues nothing twice.
  EXPECT_TRUE(queue({1, 1, 0}).ok());
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"), host_list() + "\n");
}

// Another zone's directory is the outbound's own name on the host, as the
// mailer's configuration names it, plus the zone in lower-case hex: with
// either NAMES setting, and beside a directory of another letter case that an
// older run may have left.
TEST(FlowZoneDirectory, TheOutboundsOwnNamePlusTheZoneUnderBothNamesSettings) {
  struct Case {
    const char* outbound;  // as on the host
    bool lower;
    const char* stale;     // a directory already there, or null
    const char* zone_dir;
  };
  const Case cases[] = {
      {"outb", false, nullptr, "outb.002"},
      {"outb", true, nullptr, "outb.002"},
      {"Outb", true, nullptr, "Outb.002"},
      {"OUTB", true, nullptr, "OUTB.002"},
      {"outb", false, "OUTB.002", "outb.002"},
      {"outb", true, "Outb.002", "outb.002"},
      {"outb", false, "outb.002", "outb.002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outbound) + (c.lower ? " lower" : " upper") + (c.stale ? c.stale : ""));
    test::TempDir tree;
    tree.mkdir(c.outbound);
    if (c.stale != nullptr) tree.mkdir(c.stale);
    tree.write("NODELIST.Z77", "archive");
    MemoryStream out, err;
    std::unique_ptr<Env> env = make_posix_env(&out, &err);
    vx::Run run(*env);
    run.cfg.outbound_dir = tree.program("OUTB");
    run.cfg.own_address = {1, 100, 0};
    run.cfg.message_flags = 0x100;
    run.cfg.lower_case_names = c.lower;
    env->set_lower_case_names(c.lower);
    ASSERT_TRUE(queue_in_outbound(*env, run.cfg, {2, 261, 0}, tree.program("NODELIST.Z77")).ok());
    EXPECT_EQ(tree.read(std::string(c.zone_dir) + "/01050000.flo"), tree.host("NODELIST.Z77") + "\n");
    if (c.stale != nullptr && std::string(c.stale) != c.zone_dir) {
      EXPECT_TRUE(std::filesystem::is_empty(tree.path() / c.stale));
    }
  }
}

// Cleaning up takes the lines of the removed files out of every flavour's
// flow file under the flag; a flow file left empty goes.
TEST_F(FlowBusyFlagTest, DroppingRemovedFilesFromTheFlowFiles) {
  dir.write("OUTBOUND/00010000.flo", "^/var/spool/ftn/out/mail.pkt\n/srv/nl/nodelist.z70\r\n");
  dir.write("OUTBOUND/00010000.hlo", "#/srv/nl/nodelist.z63\n");
  dir.write("OUTBOUND/00020000.flo", "/srv/nl/nodelist.z70\n");  // another node
  run->cfg.submit_address = {0, 1, 0};
  {
    HeldFlag flag = hold_submission_node(*env, run->cfg, "not cleaned");
    ASSERT_TRUE(flag.ok());
    ASSERT_TRUE(flag.value());
    EXPECT_TRUE(dir.exists("OUTBOUND/00010000.bsy"));
    EXPECT_TRUE(drop_from_outbound(*env, run->cfg, {"/srv/nl/nodelist.z70", "/srv/nl/nodelist.z63"}).ok());
    EXPECT_TRUE(flag.value()->release().ok());
  }
  EXPECT_EQ(files_in("OUTBOUND"), (std::map<std::string, std::string>{
                                      {"00010000.flo", "^/var/spool/ftn/out/mail.pkt\n"},
                                      {"00020000.flo", "/srv/nl/nodelist.z70\n"}}));
  // Without a submission through the outbound nothing is held.
  run->cfg.message_flags = 0;
  const HeldFlag none = hold_submission_node(*env, run->cfg, "not cleaned");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value());
}

TEST_F(FlowFileTest, LowerCaseNamesStartMessagesAtTwo) {
  dir.mkdir("MSGS");
  run->cfg.messages_dir = dir.program("MSGS");
  run->cfg.lower_case_names = true;
  env->set_lower_case_names(true);
  run->cfg.message_flags = 0x011;
  const auto notify = [&](NetAddress to) {
    ASSERT_TRUE(init_messages(*env, run->cfg, run->messages).ok());
    const Result<Stream*> opened = open_message(*env, run->cfg, run->messages, to, "HUB500.077", 0x11);
    ASSERT_TRUE(opened.ok());
    ASSERT_NE(opened.value(), nullptr);
    EXPECT_TRUE(close_message(*env, run->messages, run->summary, vx::Severity::kNone).ok());
  };
  notify({1, 100, 500});
  EXPECT_EQ(names_in("MSGS"), (std::set<std::string>{"2.msg"}));
  // With 2.msg there, the next is 3.msg.
  notify({1, 100, 500});
  EXPECT_EQ(names_in("MSGS"), (std::set<std::string>{"2.msg", "3.msg"}));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The flag says whose it is: this process's id while the run holds it. A
// flag of a process that runs (here process 1) is waited for and named by
// its process, not called the mailer's; one of this very process (left by
// a run of it that stopped) is removed at once with a line.
class FlagHolderTest : public FlowBusyFlagTest {};

TEST_F(FlagHolderTest, TheFlagNamesItsHolder) {
  {
    HeldFlag held = hold_queue_node(*env, run->cfg, {1, 1, 0}, "test");
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(dir.read("OUTBOUND/00010000.bsy"), std::to_string(::getpid()) + "\n");
    EXPECT_TRUE(held.value()->release().ok());
  }
  EXPECT_FALSE(dir.exists("OUTBOUND/00010000.bsy"));

  dir.write("OUTBOUND/00010000.bsy", "1\n");
  {
    const Status queued = queue({1, 1, 0});
    ASSERT_FALSE(queued.ok()) << "the run went on";
    EXPECT_NE(queued.message().find("still held by process 1 after a minute"), std::string::npos) << queued.message();
  }
  EXPECT_EQ(busy->pauses(), kBusyFlagWaitSteps);
  EXPECT_EQ(dir.read("OUTBOUND/00010000.bsy"), "1\n");
  EXPECT_NE(out.data().find("Waiting for the busy flag " + dir.host("OUTBOUND/00010000.bsy") + " of process 1\n"),
            std::string::npos)
      << out.data();

  out.take();
  dir.write("OUTBOUND/00010000.bsy", std::to_string(::getpid()) + "\n");
  EXPECT_TRUE(queue({1, 1, 0}).ok());
  EXPECT_EQ(out.data(), "Removing busy flag " + dir.host("OUTBOUND/00010000.bsy") + ": process " +
                            std::to_string(::getpid()) + ", which made it, no longer runs\n");
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"), host_list() + "\n");
  EXPECT_FALSE(dir.exists("OUTBOUND/00010000.bsy"));
}

}  // namespace
}  // namespace vx
