// Walking the submission table: notify addresses, the fatal table-line
// errors, processing what is found, the search that resumes after a rejected
// file, and where every file is filed away.
#include "intake/walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "intake_fixture.h"
#include "config/control_file.h"
#include "core/fatal.h"
#include "intake/receive.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::IntakeTest;

const std::string kHub500 =
    "Hub,500,Hub_Five,Town,Op,1-234-567,300\r\n"
    ",501,Node,Town,Op,1-234-568,300\r\n";
// Rejected: the first statement is not the hub's own.
const std::string kBadHub500 = "Hub,999,Wrong,Town,Op,1-234-567,300\r\n";

class WalkTest : public IntakeTest {
 protected:
  // Walks the table; returns the abort, if the walk ended in one.
  std::optional<FatalAbort> walk(const std::string& table) {
    MemoryStream control(StreamMode::Text, table);
    ControlReader reader(control);
    try {
      walk_result = or_abort(
          walk_submission_table(*run, read_table_lines(reader), processing() ? &list : nullptr, nullptr, nullptr, crc));
    } catch (const FatalAbort& a) {
      return a;
    }
    return std::nullopt;
  }
  bool processing() const { return makes_list(run->cfg.process_mode); }
  Severity walk_result = Severity::kNone;  // of the last walk that went to its end
  std::string processing_line(const char* type, int number, const std::string& path) {
    char buf[300];
    std::snprintf(buf, sizeof buf, "Processing %-8s%5d -- file %s\n", type, number, path.c_str());
    return buf;
  }
  std::string moving(const std::string& from, const std::string& to) {
    return "Moving \"" + from + "\" to \"" + to + "\"\n";
  }
  std::string up(const std::string& name) { return run->cfg.uploads_dir + "\\" + name; }
  std::string master(const std::string& name) { return run->cfg.master_dir + "\\" + name; }

  MemoryStream list;
  std::uint16_t crc = 0;
};

// The notify address of a table line, with no file to be found: the walk
// keeps the values of the last line.
TEST_F(WalkTest, DefaultNotifyAddresses) {
  struct Case {
    const char* name;
    int make_kind, make_number;
    NetAddress own;
    const char* line;
    NetAddress expected;
    int flags;
  };
  const Case cases[] = {
      {"hub under a network", 3, 123, {1, 123, 0}, "HUB 500 HUB500", {1, 123, 500}, 0x31},
      {"node under a network", 3, 123, {2, 123, 0}, "NODE 7 NODE7", {2, 123, 7}, 0x31},
      {"region under a zone", 1, 2, {2, 0, 0}, "REGION 5 REGION5", {2, 5, 0}, 0x31},
      // A net is reached at its host, whatever the list above it.
      {"network under a region", 2, 5, {2, 5, 0}, "NETWORK 123 NET123", {2, 123, 0}, 0x31},
      {"network under a zone", 1, 2, {2, 2, 0}, "NETWORK 931 NET931", {2, 931, 0}, 0x31},
      {"network under a composite", 0, 0, {3, 0, 0}, "NETWORK 931 NET931", {3, 931, 0}, 0x31},
      {"hub under a region", 2, 5, {2, 5, 0}, "HUB 7 HUB7", {2, 5, 7}, 0x31},
      // A zone's coordinator is in that zone: 2:2/0, not 2/0 of the own zone.
      {"zone under a composite", 0, 0, {3, 0, 0}, "ZONE 2 ZONE2", {2, 2, 0}, 0x31},
      {"own zone under a composite", 0, 0, {3, 3, 0}, "ZONE 3 ZONE3", {3, 3, 0}, 0x31},
      {"zone with an address", 0, 0, {2, 2, 0}, "ZONE 1 ZONE1 1:1/0", {1, 1, 0}, 0x31},
      {"node under a hub", 4, 500, {1, 123, 500}, "NODE 7 NODE7", {1, 0, 0}, 0},
      {"node under a hub with address", 4, 500, {1, 123, 500}, "NODE 7 NODE7 2:250/10", {2, 250, 10}, 0x31},
      {"address without zone", 3, 123, {1, 123, 0}, "HUB 500 HUB500 250/10", {0, 250, 10}, 0x31},
      {"bare node address", 3, 123, {1, 123, 0}, "HUB 500 HUB500 17", {0, 0, 17}, 0x31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    run->cfg.process_mode = ProcessMode::Checking;
    run->cfg.make_kind = c.make_kind;
    run->cfg.make_number = c.make_number;
    run->cfg.own_address = c.own;
    run->cfg.message_flags = 0x231;  // the send group is not a notification group
    run->st.notify_address = {1, 0, 0};
    ASSERT_FALSE(walk(std::string(c.line) + "\n"));
    EXPECT_EQ(run->st.notify_address, c.expected);
    EXPECT_EQ(run->st.notify_flags, c.flags);
  }
  EXPECT_EQ(out.data(), "");
}

TEST_F(WalkTest, FaultyTableLineEndsTheRun) {
  struct Case {
    const char* table;
    const char* message;
  };
  const Case cases[] = {
      {"; expected segments\nHUB 500   ; no file name\n", "HUB 500\n -- Too few parameters\n"},
      {"network 5 NET5\n", "network 5 NET5\n -- \"NETWORK\" is invalid list type\n"},
      {"HUB 500 HUB500FILENAME\n", "Invalid NOTIFY address \"ME\"\n"},
      {"HUB -1 HUB500\n", "HUB -1 HUB500\n -- \"-1\" is invalid list number\n"},
      // A statement behind FILES is told as such; a list type without its
      // number or name is a table line short of words.
      {"MASTER /srv/nl/master\n", "MASTER /srv/nl/master\n -- A statement after FILES: statements go before the FILES line\n"},
      {"publish friday\n", "publish friday\n -- A statement after FILES: statements go before the FILES line\n"},
      {"CLEANUP\n", "CLEANUP\n -- A statement after FILES: statements go before the FILES line\n"},
      {"MINPHONE 2\n", "MINPHONE 2\n -- A statement after FILES: statements go before the FILES line\n"},
      {"THRESHOLD 10000 16666\n",
       "THRESHOLD 10000 16666\n -- A statement after FILES: statements go before the FILES line\n"},
      {"MASTER 0 NET\n", "MASTER 0 NET\n -- \"MASTER\" is invalid list type\n"},
      {"HUB 500\n", "HUB 500\n -- Too few parameters\n"},
      {"NET\n", "NET\n -- Too few parameters\n"},
      {"HUB\n", "HUB\n -- Too few parameters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::optional<FatalAbort> a = walk(c.table);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->code, 255);
    EXPECT_EQ(a->message, c.message);
  }
}

const std::string kLongFilesLine =
    "Host,123,Net,Town,Op,1-2-3,300\nFILES" + std::string(2000, ' ') + "x\nHUB 600\n";

// The whole table is checked before the run changes anything, behind the
// FILES statement or behind the DATA stream, with the place of a faulty
// line in the control file.
TEST_F(WalkTest, WholeTableIsCheckedBeforehand) {
  struct Case {
    const char* name;
    ControlEnd control_end;
    const char* rest;  // the control file after its statements
    const char* message;  // empty: the table is clean (after "NET.CTL:<line>: ")
    long line;            // the faulty line
  };
  const Case cases[] = {
      {"clean table", ControlEnd::kFiles, "HUB 500 HUB500\nNODE 7 NODE7.TXT\n", "", 0},
      {"last line faulty", ControlEnd::kFiles, "HUB 500 HUB500\nHUB 600\n",
       "HUB 600\n -- Too few parameters\n", 3},
      {"behind the data", ControlEnd::kData,
       "Host,123,Net,Town,Op,1-2-3,300\n;S files follow\n  files\nHUB 500 HUB500\nHUB 99999999999 H\n",
       "HUB 99999999999 H\n -- \"99999999999\" is invalid list number\n", 6},
      {"data without a table", ControlEnd::kData, "Host,123,Net,Town,Op,1-2-3,300\nHUB 600\n", "", 0},
      // A line too long to take is refused whole, never the end of the data.
      {"long line in the data", ControlEnd::kData, kLongFilesLine.c_str(), "", 0},
      // Where the data's first statement stands, FILES is data (faulty data).
      {"files first in the data", ControlEnd::kData, ";S own data\n\nFILES\nHUB 600\n", "", 0},
      {"no table", ControlEnd::kEof, "HUB 600\n", "", 0},
  };
  run->st.control_label = "NET.CTL";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream control(StreamMode::Text, std::string("MAKE NETWORK 123\n") + c.rest);
    ControlReader reader(control);
    std::string line;
    bool too_long = false;
    ASSERT_TRUE(reader.next_line(line, kControlLineMax, too_long));
    ASSERT_TRUE(read_control_rest(run->st, reader, c.control_end).ok());
    std::string message;
    try {
      or_abort(check_submission_table(run->cfg, run->st, run->st.table_lines));
    } catch (const FatalAbort& a) {
      EXPECT_EQ(a.code, 255);
      message = a.message;
    }
    EXPECT_EQ(message, *c.message ? "NET.CTL:" + std::to_string(c.line) + ": " + c.message : "");
  }
  EXPECT_EQ(out.data(), "");
}

// A submitted segment without a single entry line is refused like any
// faulty file: filed as bad, and the search goes on to the master copy.
TEST_F(WalkTest, SegmentWithoutEntriesIsRejected) {
  const std::string contents[] = {"", std::string(64, '\0'), "\x1AHub,500,Hub,Town,Op,1-234-567,300\r\n",
                                  ";S only a comment\r\n\r\n;A and another\r\n"};
  for (const std::string& content : contents) {
    SCOPED_TRACE(content.size());
    start();
    std::filesystem::remove(dir.host("BAD/HUB500.077"));  // the file of the case before
    dir.write("UPLOADS/HUB500.077", content);
    dir.write("MASTER/HUB500.070", kHub500);
    ASSERT_FALSE(walk("HUB 500 HUB500\n"));
    EXPECT_EQ(dir.read("BAD/HUB500.077"), content);
    EXPECT_EQ(dir.read("MASTER/HUB500.077"), kHub500);
    EXPECT_EQ(walk_result, Severity::kRejected);
    const std::string shown = out.take();
    EXPECT_NE(shown.find("HUB500.077 -- No nodelist entry in the file\n"
                         "Fatal error(s) caused file \"HUB500.077\" to be rejected\r\n"),
              std::string::npos)
        << shown;
    std::filesystem::remove(dir.host("MASTER/HUB500.077"));
  }
}

TEST_F(WalkTest, NoFileFoundIsReportedInAProcessingRunOnly) {
  const std::string table = "\n;comment\n  hub 500 hub500 ; the hub\nNODE 0 node0.txt\n";
  ASSERT_FALSE(walk(table));
  EXPECT_EQ(out.take(),
            "No file found for Hub 500 file HUB500\n"
            "No file found for Node 0 file NODE0.TXT\n");
  run->cfg.process_mode = ProcessMode::Checking;
  ASSERT_FALSE(walk(table));
  EXPECT_EQ(out.data(), "");
}

TEST_F(WalkTest, EmptyTableDoesNothing) {
  dir.write("UPLOADS/HUB500.077", kHub500);
  EXPECT_EQ(or_abort(walk_submission_table(*run, {}, nullptr, nullptr, nullptr, crc)), Severity::kNone);
  EXPECT_EQ(out.data(), "");
  EXPECT_EQ(dir.read("UPLOADS/HUB500.077"), kHub500);
}

TEST_F(WalkTest, AcceptedUploadGoesToTheMasterDirectory) {
  enable_messages(0x01);  // receipts only
  dir.write("UPLOADS/hub500.123", kHub500);
  dir.write("MAILFILES/HUB500.122", kHub500);
  dir.write("UPDATE/HUB500.070", kHub500);
  dir.write("MASTER/HUB500.077", "last run's copy\r\n");
  ASSERT_FALSE(walk("HUB 500 HUB500\n"));

  // The console and the message name the upload as it was on disk.
  EXPECT_EQ(out.data(), dir.shown(processing_line("Hub", 500, up("hub500.123")) + "Receipt 1.MSG to 1:123/500\n" +
                                  moving(up("hub500.123"), master("HUB500.077"))));
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kHub500);
  EXPECT_FALSE(dir.exists("UPLOADS/hub500.123"));
  EXPECT_FALSE(dir.exists("MAILFILES/HUB500.122"));
  EXPECT_FALSE(dir.exists("UPDATE/HUB500.070"));
  EXPECT_EQ(list.data(), "Hub,500,Hub_Five,Town,Op,1-234-567,300,\r\n,501,Node,Town,Op,1-234-568,300,\r\n");
  EXPECT_EQ(walk_result, Severity::kNone);
  EXPECT_EQ(message_subject(1), "HUB500.123 received");
  EXPECT_EQ(message_body(1),
            "Your nodelist update, hub500.123, has been received and processed without error.\r\n" +
                std::string(1, '\0'));
}

// A rejected upload is filed as bad; the search goes on and takes the
// accepted copy in the update directory.
TEST_F(WalkTest, RejectedUploadThenUpdateCopy) {
  enable_messages(0x11);
  dir.write("UPLOADS/HUB500.123", kBadHub500);
  dir.write("UPDATE/HUB500.070", kHub500);
  dir.write("MASTER/HUB500.063", "two weeks old\r\n");
  dir.write("MASTER/HUB500.070", "one week old\r\n");
  ASSERT_FALSE(walk("HUB 500 HUB500\n"));

  const std::string bad = run->cfg.badfiles_dir + "\\HUB500.123";
  const std::string update = run->cfg.update_dir + "\\HUB500.070";
  std::string console = out.data();
  EXPECT_NE(console.find(dir.shown(processing_line("Hub", 500, up("HUB500.123")))), std::string::npos);
  EXPECT_NE(console.find(dir.shown(moving(up("HUB500.123"), bad))), std::string::npos);
  EXPECT_NE(console.find(dir.shown(processing_line("Hub", 500, update))), std::string::npos);
  EXPECT_NE(console.find(dir.shown(moving(update, master("HUB500.077")))), std::string::npos);
  EXPECT_EQ(dir.read("BAD/HUB500.123"), kBadHub500);
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kHub500);
  EXPECT_FALSE(dir.exists("MASTER/HUB500.063"));  // N2 removed
  EXPECT_TRUE(dir.exists("MASTER/HUB500.070"));
  EXPECT_FALSE(dir.exists("UPDATE/HUB500.070"));
  EXPECT_EQ(walk_result, Severity::kRejected);
  EXPECT_EQ(message_subject(1), "HUB500.123 received with errors");
  EXPECT_FALSE(message_exists(2));  // no receipt for the update copy
  // The record of the line: the rejected upload, then the update copy
  // taken, with the one message to the submitter.
  ASSERT_EQ(run->summary.lines.size(), 1u);
  const TableOutcome& line = run->summary.lines[0];
  ASSERT_EQ(line.steps.size(), 2u);
  EXPECT_EQ(line.steps[0].file, "HUB500.123");
  EXPECT_EQ(line.steps[0].severity, Severity::kRejected);
  EXPECT_EQ(line.steps[1].source, SOURCE_UPDATE);
  EXPECT_EQ(line.steps[0].entries, 0);  // a rejected file gives none
  EXPECT_EQ(line.steps[1].entries, 2);
  ASSERT_EQ(line.messages.size(), 1u);
  EXPECT_EQ(line.messages[0].number, 1u);
  EXPECT_EQ(line.messages[0].subject, "HUB500.123 received with errors");
}

TEST_F(WalkTest, RejectedFileWithoutBadFileDirectoryIsDeleted) {
  run->cfg.badfiles_dir.clear();
  dir.write("MAILFILES/HUB500.123", kBadHub500);
  ASSERT_FALSE(walk("HUB 500 HUB500\n"));
  EXPECT_FALSE(dir.exists("MAILFILES/HUB500.123"));
  const std::string& console = out.data();
  EXPECT_EQ(console.find(dir.shown(processing_line("Hub", 500, run->cfg.mailfiles_dir + "\\HUB500.123"))), 0u);
  EXPECT_EQ(console.find("Moving"), std::string::npos);
  EXPECT_NE(console.find("to be rejected\r\nNo other file found for Hub 500 file HUB500\n"), std::string::npos);
  EXPECT_EQ(walk_result, Severity::kRejected);
}

TEST_F(WalkTest, CheckingRunWithoutMergeSearchesTheReceivingDirectoriesOnly) {
  run->cfg.process_mode = ProcessMode::Checking;
  dir.write("MASTER/NODE7.077", ",7,Node,Town,Op,1-2-3,300\r\n");
  dir.write("MAILFILES/HUB500.123", kHub500);
  ASSERT_FALSE(walk("NODE 7 NODE7\nHUB 500 HUB500\n"));
  EXPECT_EQ(out.data(), dir.shown(processing_line("Hub", 500, run->cfg.mailfiles_dir + "\\HUB500.123") +
                            moving(run->cfg.mailfiles_dir + "\\HUB500.123",
                                   run->cfg.update_dir + "\\HUB500.077")));
  EXPECT_EQ(dir.read("UPDATE/HUB500.077"), kHub500);
  EXPECT_TRUE(dir.exists("MASTER/NODE7.077"));
}

TEST_F(WalkTest, MasterGenerationTakesThisIssuesNumber) {
  dir.write("MASTER/HUB500.070", kHub500);
  dir.write("MASTER/HUB500.063", "old\r\n");
  ASSERT_FALSE(walk("HUB 500 HUB500\n"));
  EXPECT_EQ(out.data(), dir.shown(processing_line("Hub", 500, master("HUB500.070"))));
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kHub500);
  EXPECT_FALSE(dir.exists("MASTER/HUB500.070"));
  EXPECT_FALSE(dir.exists("MASTER/HUB500.063"));
}

TEST_F(WalkTest, MasterFileWithExtensionStaysAsItIs) {
  dir.write("MASTER/HUB500.TXT", kHub500);
  ASSERT_FALSE(walk("HUB 500 hub500.txt\n"));
  EXPECT_EQ(dir.read("MASTER/HUB500.TXT"), kHub500);
  EXPECT_EQ(walk_result, Severity::kNone);
}

// Odd names are plain data: the file is processed and filed under its name.
TEST_F(WalkTest, OddlyNamedUploadIsFiledUnderItsName) {
  const std::string name = "hub500.1 $;'\"`(x)";
  dir.write("UPLOADS/" + name, kBadHub500);
  dir.write("MAILFILES/HUB500.2 &|", kHub500);
  ASSERT_FALSE(walk("HUB 500 HUB500\n"));
  EXPECT_EQ(dir.read("BAD/HUB500.1 $;'\"`(X)"), kBadHub500);
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kHub500);
  EXPECT_FALSE(dir.exists("UPLOADS/" + name));
  EXPECT_FALSE(dir.exists("MAILFILES/HUB500.2 &|"));
}

// A long binary upload is rejected as a segment, not mistaken for anything.
TEST_F(WalkTest, BinaryUploadIsRejectedAndKept) {
  std::string junk;
  for (unsigned i = 0; i < 300000; ++i) {
    char c = static_cast<char>((i * 7919 + 1) & 0xFF);
    junk.push_back(c == '\x1A' ? 'x' : c);  // no end-of-text mark
  }
  dir.write("UPLOADS/HUB500.BIN", junk);
  ASSERT_FALSE(walk("HUB 500 HUB500\n"));
  EXPECT_EQ(dir.read("BAD/HUB500.BIN"), junk);
  EXPECT_EQ(walk_result, Severity::kRejected);
  EXPECT_EQ(list.tell(), 0);  // everything the file wrote is taken back
  EXPECT_EQ(crc, 0);
}

}  // namespace
}  // namespace vx
