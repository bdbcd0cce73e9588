// The submission through a Binkley-style outbound: the flow file's place and
// name for each flavour and zone, and appending to what the mailer queued.
#include "msg/flow_file.h"

#include <gtest/gtest.h>

#include <thread>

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
    queue_in_outbound(*run, c.dest, list());
    EXPECT_EQ(dir.read(c.file), host_list() + "\n");
  }
}

// What the mailer queued stays; a line for the file is added once, and a
// file the mailer left without a final line end gets one first.
TEST_F(FlowFileTest, AppendsToAnExistingFlowFileOnce) {
  run->cfg.message_flags = 0x100;
  dir.write("OUTBOUND/00010000.flo", "^/var/spool/ftn/out/mail.pkt\n#/srv/files/tic.zip");
  queue_in_outbound(*run, {1, 1, 0}, list());
  queue_in_outbound(*run, {1, 1, 0}, list());
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"),
            "^/var/spool/ftn/out/mail.pkt\n#/srv/files/tic.zip\n" + host_list() + "\n");

  // A line that names the file with a deletion mark counts as there.
  dir.write("OUTBOUND/00010000.flo", "^" + host_list() + "\r\n");
  queue_in_outbound(*run, {1, 1, 0}, list());
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"), "^" + host_list() + "\r\n");
}

// The flow file is written under the lock the mailer's side may hold: the
// line goes in only once the lock is released.
TEST_F(FlowFileTest, WaitsForTheLockOfTheFlowFile) {
  run->cfg.message_flags = 0x100;
  const std::string flow = dir.program("OUTBOUND") + "\\00010000.flo";
  std::string why;
  auto held = env->lock_file(flow, false, &why);
  ASSERT_TRUE(held) << why;
  std::thread other([&] { queue_in_outbound(*run, {1, 1, 0}, list()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"), "");
  held.reset();
  other.join();
  EXPECT_EQ(dir.read("OUTBOUND/00010000.flo"), host_list() + "\n");
}

TEST_F(FlowFileTest, LowerCaseNamesStartMessagesAtTwo) {
  dir.mkdir("MSGS");
  run->cfg.messages_dir = dir.program("MSGS");
  run->cfg.lower_case_names = true;
  env->set_lower_case_names(true);
  run->cfg.message_flags = 0x011;
  init_messages(*run);
  run->st.notify_flags = 0x11;
  run->st.current_file_name = "HUB500.077";
  NetAddress to{1, 100, 500};
  ASSERT_NE(open_message(*run, to), nullptr);
  close_message(*run, 0);
  EXPECT_EQ(names_in("MSGS"), (std::set<std::string>{"2.msg"}));
  // With 2.msg there, the next is 3.msg.
  init_messages(*run);
  ASSERT_NE(open_message(*run, to), nullptr);
  close_message(*run, 0);
  EXPECT_EQ(names_in("MSGS"), (std::set<std::string>{"2.msg", "3.msg"}));
}

}  // namespace
}  // namespace vx
