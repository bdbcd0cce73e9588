// Stored-message files: numbering, header bytes, INTL line, finishing and
// cancelling.
#include "msg/messages.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/fatal.h"
#include "core/run_context.h"
#include "support/expected_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

using test::ScopedEnvVar;

// Text of the given width: the characters, then NULs.
std::string message_padded(const std::string& s, std::size_t width) {
  // At most width - 1 characters are kept, so the last byte of the field is a NUL even for a text
  // that had to be cut.
  std::string out = s.substr(0, width - 1);
  out.resize(width, '\0');
  return out;
}

// The header fields that vary between tests. The date is fixed in bytes(), so it matches only
// while the fixture's clock and time zone settings are in force.
struct ExpectedHeader {
  std::string subject;
  int dest_net, dest_node, orig_net, orig_node;
  unsigned attribute;

  std::string bytes() const {
    return test::message_header_bytes(
        {subject, dest_net, dest_node, orig_net, orig_node, attribute, "Tue 14 Mar 00 09:05"});
  }
};

class MessagesTest : public ::testing::Test {
 protected:
  MessagesTest() {
    // The directory is lower case on the host while the configuration says MSGS, so these tests
    // also need the path lookup to find a name in another letter case.
    tmp.mkdir("msgs");
    env = make_posix_env(&out, &err);
    run = std::make_unique<vx::Run>(*env);
    run->cfg.messages_dir = tmp.program("MSGS");
    run->cfg.own_address = {1, 100, 0};
    run->st.current_file_name = "HUB500.123";
  }

  std::string message(unsigned number) { return tmp.read("msgs/" + std::to_string(number) + ".MSG"); }
  bool exists(unsigned number) { return tmp.exists("msgs/" + std::to_string(number) + ".MSG"); }

  void init() { EXPECT_TRUE(init_messages(*env, run->cfg, run->messages).ok()); }
  // A notification of the run's current file to dest (the groups of its
  // notify flags); its body stream, or null.
  Stream* notification(NetAddress& dest) {
    Result<Stream*> opened =
        open_message(*env, run->cfg, run->messages, dest, run->st.current_file_name, run->st.notify_flags);
    EXPECT_TRUE(opened.ok()) << opened.status().message();
    return opened.ok() ? opened.value() : nullptr;
  }
  // The file-attach message for path to dest: true when written.
  bool attach(NetAddress& dest, const std::string& path) {
    Result<bool> written = open_message(*env, run->cfg, run->messages, run->summary, dest, path);
    EXPECT_TRUE(written.ok()) << written.status().message();
    return written.ok() && written.value();
  }
  Status close(Severity severity) { return close_message(*env, run->messages, run->summary, severity); }

  // A notification to dest with the body text, finished with severity
  // (cancelled when there is none).
  void notify(NetAddress dest, std::optional<Severity> severity, const std::string& body = "Body\r\n") {
    Stream* s = notification(dest);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->puts(body));
    if (severity)
      EXPECT_TRUE(close(*severity).ok());
    else
      cancel_message(run->messages);
  }

  // Members are built in this order and destroyed in reverse: the clock and zone are set before
  // env and run exist, the streams outlive the env that points to them, and env outlives the run
  // that refers to it.
  ScopedEnvVar now_{"VORLIX_NOW", "953024700"};  // Tuesday 14 March 2000, 09:05:00
  ScopedEnvVar tz_{"TZ", "UTC"};
  test::TempDir tmp;
  MemoryStream out, err;
  std::unique_ptr<Env> env;
  std::unique_ptr<vx::Run> run;
};

TEST_F(MessagesTest, FirstNumberInAnEmptyDirectory) {
  init();
  EXPECT_EQ(run->messages.message_number, 0u);
  run->st.notify_flags = MSG_ON;
  notify({0, 100, 5}, Severity::kNone);
  EXPECT_TRUE(exists(1));
}

TEST_F(MessagesTest, NextNumberFollowsTheHighestInUse) {
  for (const char* name : {"5.MSG", "12.MSG", "OLD.MSG", "7A.MSG", "40.TXT"}) tmp.write("msgs/" + std::string(name), "");
  tmp.mkdir("msgs/30.MSG");  // a directory is not a message
  init();
  EXPECT_EQ(run->messages.message_number, 12u);
  EXPECT_EQ(message_path(run->cfg, 13), tmp.program("MSGS\\13.MSG"));
  NetAddress to{0, 100, 5};
  run->cfg.message_flags = MSG_ON << 8;
  EXPECT_TRUE(attach(to, "C:\\OUT\\NODELIST.A23"));
  EXPECT_TRUE(exists(13));
}

TEST_F(MessagesTest, ReceiptHeaderAndBody) {
  init();
  run->st.notify_flags = MSG_ON | (MSG_ON << 4);
  notify({0, 100, 5}, Severity::kNone, "Your nodelist update, HUB500.123, has been received\r\n");
  ExpectedHeader h{"HUB500.123 received", 100, 5, 100, 0, 0x0181};
  EXPECT_EQ(message(1),
            h.bytes() + "Your nodelist update, HUB500.123, has been received\r\n" + std::string(1, '\0'));
}

TEST_F(MessagesTest, ErrorReportTakesTheErrorGroupsAttributes) {
  init();
  run->st.notify_flags = (MSG_ON | MSG_CRASH) | ((MSG_ON | MSG_HOLD) << 4);
  notify({0, 100, 5}, Severity::kRefused, "E\r\n");
  ExpectedHeader h{"HUB500.123 received with errors", 100, 5, 100, 0, 0x0381};
  EXPECT_EQ(message(1), h.bytes() + "E\r\n" + std::string(1, '\0'));
  // The next message starts again from the plain notification attribute.
  notify({0, 100, 6}, Severity::kNone, "");
  ExpectedHeader h2{"HUB500.123 received", 100, 6, 100, 0, 0x0183};
  EXPECT_EQ(message(2), h2.bytes() + std::string(1, '\0'));
}

TEST_F(MessagesTest, UnwantedOutcomeIsCancelledAndItsNumberReused) {
  tmp.write("msgs/3.MSG", "keep");
  init();
  run->st.notify_flags = MSG_ON << 4;  // only errors are reported
  notify({0, 100, 5}, Severity::kNone);
  EXPECT_FALSE(exists(4));
  EXPECT_EQ(run->messages.message_number, 3u);
  notify({0, 100, 5}, std::nullopt);  // cancelled outright
  EXPECT_FALSE(exists(4));
  notify({0, 100, 7}, Severity::kRejected, "Rejected\r\n");
  ASSERT_TRUE(exists(4));
  EXPECT_EQ(message(4).substr(72, 40), message_padded("HUB500.123 received with errors", 40));
  EXPECT_EQ(tmp.read("msgs/3.MSG"), "keep");
  EXPECT_EQ(run->messages.message_number, 4u);
}

TEST_F(MessagesTest, NoGroupsNoMessage) {
  init();
  run->st.notify_flags = 0;
  NetAddress to{0, 100, 5};
  EXPECT_EQ(notification(to), nullptr);
  EXPECT_TRUE(close(Severity::kRefused).ok());  // nothing open: nothing happens
  EXPECT_FALSE(attach(to, "C:\\OUT\\NODELIST.A23"));
  EXPECT_FALSE(exists(1));
  EXPECT_EQ(run->messages.message_number, 0u);
}

struct SubmissionCase {
  int send_group;
  unsigned attribute;
};

class SubmissionAttribute : public MessagesTest,
                            public ::testing::WithParamInterface<SubmissionCase> {};

TEST_P(SubmissionAttribute, HeaderOnly) {
  init();
  run->cfg.message_flags = (GetParam().send_group << 8) | MSG_ON | (MSG_ON << 4);
  NetAddress to{0, 10, 1};
  tmp.write("Out/NODELIST.A23", "archive");
  ASSERT_TRUE(attach(to, tmp.program("OUT/NODELIST.A23")));
  EXPECT_EQ(to, (NetAddress{1, 10, 1}));  // the caller's zone is filled in
  // The subject names the file as this host's tosser and mailer open it.
  ExpectedHeader h{tmp.host("Out/NODELIST.A23"), 10, 1, 100, 0, GetParam().attribute};
  // A line names the file: a tosser kills a message without text.
  EXPECT_EQ(message(1), h.bytes() + "Nodelist update attached: NODELIST.A23\r\n" + std::string(1, '\0'));
  EXPECT_FALSE(run->messages.current.is_open());
}

INSTANTIATE_TEST_SUITE_P(Flags, SubmissionAttribute,
                         ::testing::Values(SubmissionCase{MSG_ON, 0x0191},
                                           SubmissionCase{MSG_ON | MSG_HOLD, 0x0391},
                                           SubmissionCase{MSG_ON | MSG_CRASH, 0x0193},
                                           SubmissionCase{MSG_ON | MSG_CRASH | MSG_HOLD, 0x0393}));

TEST_F(MessagesTest, AnotherZoneGoesThroughTheGatewayWithAnIntlLine) {
  init();
  run->st.notify_flags = MSG_ON;
  notify({2, 250, 10}, Severity::kNone, "B");
  ExpectedHeader h{"HUB500.123 received", 1, 2, 100, 0, 0x0181};
  EXPECT_EQ(message(1), h.bytes() + "\001INTL 2:250/10 1:100/0\r\nB" + std::string(1, '\0'));
}

TEST_F(MessagesTest, OwnZoneHasAnIntlLineOnlyWhenForced) {
  init();
  run->st.notify_flags = MSG_ON;
  NetAddress to{0, 250, 10};
  ASSERT_NE(notification(to), nullptr);
  EXPECT_TRUE(close(Severity::kNone).ok());
  EXPECT_EQ(to, (NetAddress{1, 250, 10}));
  EXPECT_EQ(message(1).size(), kMessageHeaderSize + 1);

  run->cfg.message_flags = MSG_INTL << 8;  // forced in any group counts
  notify({0, 250, 10}, Severity::kNone, "");
  ExpectedHeader h{"HUB500.123 received", 250, 10, 100, 0, 0x0181};
  EXPECT_EQ(message(2), h.bytes() + "\001INTL 1:250/10 1:100/0\r\n" + std::string(1, '\0'));
}

TEST_F(MessagesTest, UnknownOwnZoneWarnsAndWritesNothing) {
  run->cfg.own_address = {0, 100, 0};
  init();
  run->st.notify_flags = MSG_ON;
  NetAddress to{2, 250, 10};
  EXPECT_EQ(notification(to), nullptr);
  EXPECT_EQ(out.data(), "\nWARNING -- Don't know your zone, can't send interzone message to 2:250/10\n\n");
  EXPECT_TRUE(close(Severity::kRefused).ok());
  EXPECT_FALSE(exists(1));
  EXPECT_EQ(run->messages.message_number, 0u);
  // Within the own (unknown) zone a message can still go.
  notify({0, 100, 5}, Severity::kNone);
  EXPECT_TRUE(exists(1));
}

TEST_F(MessagesTest, LongSubjectIsCut) {
  init();
  run->st.current_file_name = std::string(100, 'F');
  run->st.notify_flags = MSG_ON << 4;
  notify({0, 100, 5}, Severity::kRefused, "");
  std::string m = message(1);
  ASSERT_EQ(m.size(), kMessageHeaderSize + 1);
  EXPECT_EQ(m.substr(72, 72), std::string(71, 'F') + std::string(1, '\0'));
  EXPECT_EQ(m.substr(144, 20), message_padded("Tue 14 Mar 00 09:05", 20));

  run->cfg.message_flags = MSG_ON << 8;
  NetAddress to{0, 10, 1};
  // A host path of 71 characters, the most a subject holds.
  const std::string name(72 - tmp.host("X").size(), 'P');
  ASSERT_EQ(tmp.host(name).size(), 71u);
  ASSERT_TRUE(attach(to, tmp.program(name)));
  EXPECT_EQ(message(2).substr(72, 72), tmp.host(name) + std::string(1, '\0'));
}

TEST_F(MessagesTest, FileAttachForAPathLongerThanTheSubjectIsNotWritten) {
  init();
  run->cfg.message_flags = MSG_ON << 8;
  NetAddress to{0, 10, 1};
  const std::string name(73 - tmp.host("X").size(), 'P');
  EXPECT_FALSE(attach(to, tmp.program(name)));
  EXPECT_FALSE(exists(1));
  EXPECT_EQ(run->messages.message_number, 0u);
  EXPECT_EQ(out.data(),
            "\nWARNING -- Path \"" + tmp.host(name) + "\" is too long for a file-attach message, not sent\n\n");
}

TEST_F(MessagesTest, OriginAndNumbersAreCutToSixteenBits) {
  run->cfg.own_address = {1, 70000, 65537};
  init();
  run->st.notify_flags = MSG_ON;
  notify({0, 65536 + 5, 3}, Severity::kNone, "");
  ExpectedHeader h{"HUB500.123 received", 5, 3, 70000 - 65536, 1, 0x0181};
  EXPECT_EQ(message(1), h.bytes() + std::string(1, '\0'));
}

TEST_F(MessagesTest, MessageThatCannotBeCreatedEndsTheRun) {
  run->cfg.messages_dir = tmp.program("MISSING");
  init();
  run->st.notify_flags = MSG_ON;
  NetAddress to{0, 100, 5};
  const Result<Stream*> opened =
      open_message(*env, run->cfg, run->messages, to, run->st.current_file_name, run->st.notify_flags);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(exit_code(exit_status_of(opened.status())), 254);
  EXPECT_EQ(opened.status().message(), "Cannot create " + tmp.host("MISSING/1.MSG"));
}

}  // namespace
}  // namespace vx
