// Hostile uploads through the real binary: file names with blanks, quotes,
// semicolons, shell syntax, non-ASCII bytes, backslashes and letter-case
// twins, binary junk, and an archive whose members try to leave the
// directory. Nothing crashes, no command runs, nothing is written outside
// the tree, and every file ends where the intake rules send it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"

namespace vx::e2e {
namespace {


// A segment that names hub 501 in its first statement: rejected.
const std::string kWrongHub = hub_line_in(501);
const std::string kRejectedEcho =
    "Hub,501,Hub_501,There,Hub_Op,1-234-567-501,9600,CM\n";

// Standard output of a run that takes the upload (named as it is on disk)
// and accepts it into the master directory.
std::string accepted_walk(const std::string& upload) {
  return "Processing Hub       500 -- file C:\\NL\\UP\\" + upload + "\n" + kReceiptLine + "Moving \"C:\\NL\\UP\\" + upload +
         "\" to \"C:\\NL\\MASTER\\HUB500.077\"\n";
}

// ... and that rejects it into the bad-file directory, where it is filed
// under the program's (upper-case) name, shown.
std::string rejected_walk(const std::string& upload, const std::string& shown) {
  return "Processing Hub       500 -- file C:\\NL\\UP\\" + upload + "\n" + kRejectedEcho + upload +
         " -- Expected \"Hub 500\", got \"Hub 501\"\n" + "Fatal error(s) caused file \"" + upload +
         "\" to be rejected\r\n" + kErrorReportLine + "Moving \"C:\\NL\\UP\\" + upload + "\" to \"C:\\NL\\BAD\\" + shown + "\"\n" +
         "No other file found for Hub 500 file HUB500\n";
}

class Hostile : public IntakeTree {
 protected:
  // Drive C: holds nothing but the expected files: nothing was created by a
  // command hidden in a name, and nothing left the receiving directory.
  void expect_files(std::vector<std::string> expected) {
    expected.insert(expected.end(), {"NL/NET.CTL", "NL/OUT/NODELIST.077"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
  }
};

// --- Odd names of full files ----------------------------------------------

struct NameCase {
  const char* name;
  std::string upload;  // the host name in NL/UP
  std::string shown;   // the name as the program shows and files it
  bool good;           // a clean segment, or one that is rejected
};

class HostileName : public Hostile, public ::testing::WithParamInterface<NameCase> {};

TEST_P(HostileName, IsTakenLiterallyAndFiledByTheRules) {
  const NameCase& c = GetParam();
  const std::string content = c.good ? hub500_in() : kWrongHub;
  write("NL/UP/" + c.upload, content);

  const auto result = run_net(kHub500Table);
  EXPECT_EQ(result.status, c.good ? 0 : 2) << result.out << result.err;
  const std::string body = net100_body(c.good ? hub500_list() : "");
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out(c.good ? accepted_walk(c.upload) : rejected_walk(c.upload, c.shown), body), dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  const std::string filed = c.good ? "NL/MASTER/HUB500.077" : "NL/BAD/" + c.shown;
  EXPECT_EQ(read(filed), content);
  expect_files({filed, "NL/MSG/1.MSG"});
  const std::string subject = c.shown + (c.good ? " received" : " received with errors");
  const std::string message = read("NL/MSG/1.MSG");
  EXPECT_EQ(message.substr(0, 190), message_header_bytes({subject, 100, 500}));
}

INSTANTIATE_TEST_SUITE_P(
    IntakeHostile, HostileName,
    ::testing::Values(NameCase{"BlankAccepted", "HUB500.7 7", "HUB500.7 7", true},
                      NameCase{"BlankRejected", "hub500.7 b", "HUB500.7 B", false},
                      NameCase{"QuotesAccepted", "HUB500.'\"'", "HUB500.'\"'", true},
                      NameCase{"QuotesRejected", "Hub500.\"x'", "HUB500.\"X'", false},
                      NameCase{"SemicolonAccepted", "HUB500.;rm", "HUB500.;RM", true},
                      NameCase{"SemicolonRejected", "HUB500.1;x", "HUB500.1;X", false},
                      NameCase{"CommandSubstitution", "HUB500.$(touch PWNED)", "HUB500.$(TOUCH PWNED)", false},
                      NameCase{"Backticks", "HUB500.`touch PWNED`", "HUB500.`TOUCH PWNED`", true},
                      NameCase{"Pipe", "HUB500.|sh", "HUB500.|SH", false},
                      NameCase{"NonAsciiAccepted", "HUB500.\xC3\xA9", "HUB500.\xC3\xA9", true},
                      NameCase{"NonAsciiRejected", "hub500.\xE9\xFF", "HUB500.\xE9\xFF", false},
                      NameCase{"LeadingDash", "HUB500.-rf", "HUB500.-RF", false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// --- Names the program cannot address -------------------------------------

// A name with a backslash is never seen; letter-case twins and a name whose
// path would be cut are reported and left alone. The sub-segment counts as
// missing and last week's master copy is used.
struct UnusableCase {
  const char* name;
  std::vector<std::string> uploads;
  std::string err;  // after the banner
};

class HostileUnusable : public Hostile, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(HostileUnusable, IsLeftWhereItIs) {
  const UnusableCase& c = GetParam();
  for (const auto& name : c.uploads) write("NL/UP/" + name, hub_line_in(501));
  write("NL/MASTER/HUB500.070", hub500_in());

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Processing Hub       500 -- file C:\\NL\\MASTER\\HUB500.070\n", body), dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths(c.err, dir.path().string()));
  std::vector<std::string> expected = {"NL/MASTER/HUB500.077"};
  for (const auto& name : c.uploads) expected.push_back("NL/UP/" + name);
  expect_files(expected);
}

std::string ignoring(const std::string& name) {
  return "Ignoring \"" + name + "\" in \"C:\\NL\\UP\": its name cannot be handled\n";
}

const std::string kLongName = "HUB500." + std::string(240, 'X');  // C:\NL\UP\ + 247 characters

INSTANTIATE_TEST_SUITE_P(
    IntakeHostile, HostileUnusable,
    ::testing::Values(UnusableCase{"Backslash", {"HUB500.0\\7", "HUB500.\\..\\X"}, ""},
                      UnusableCase{"ControlCharacter", {"HUB500.0\x1B"}, ""},
                      UnusableCase{"LetterCaseTwins", {"HUB500.077", "hub500.077"},
                                   ignoring("HUB500.077") + ignoring("hub500.077")},
                      UnusableCase{"PathLongerThan255", {kLongName}, ignoring(kLongName)}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// --- Binary junk ------------------------------------------------------------

// Bytes of every value, NUL, CR, LF and the end-of-file mark among them.
std::string junk(std::size_t size) {
  std::string bytes;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>((state >> 16) & 0xFF);
  }
  return bytes;
}

TEST_F(Hostile, BinaryJunkIsRejectedAndKeptUnchanged) {
  const std::string bytes = junk(8192);
  write("NL/UP/HUB500.BIN", bytes);

  const auto result = run_net(kHub500Table);
  EXPECT_EQ(result.status, 2) << result.err;
  const std::string body = net100_body();
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  // The junk is echoed line by line; the end is fixed.
  const std::string tail = shown("Fatal error(s) caused file \"HUB500.BIN\" to be rejected\r\n" + kErrorReportLine +
                                 "Moving \"C:\\NL\\UP\\HUB500.BIN\" to \"C:\\NL\\BAD\\HUB500.BIN\"\n"
                                 "No other file found for Hub 500 file HUB500\n" +
                                 crc_line(body));
  const std::string head = shown(begin_line("NODELIST") + "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.BIN\n");
  ASSERT_GE(result.out.size(), head.size() + tail.size());
  EXPECT_EQ(result.out.substr(0, head.size()), host_paths(head, dir.path().string()));
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), host_paths(tail, dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  EXPECT_EQ(read("NL/BAD/HUB500.BIN"), bytes);
  const std::string message = read("NL/MSG/1.MSG");
  EXPECT_EQ(message.substr(0, 190), message_header_bytes({"HUB500.BIN received with errors", 100, 500}));
  const std::string last = "Fatal error(s) caused file \"HUB500.BIN\" to be rejected\r\n" + std::string(1, '\0');
  EXPECT_EQ(message.substr(message.size() - last.size()), last);
  expect_files({"NL/BAD/HUB500.BIN", "NL/MSG/1.MSG"});
}

// An upload without a single entry line (empty, NUL bytes, the end-of-file
// byte first, comments only) is refused like any faulty file: filed as
// bad, the submitter told, and the hub stays in the list from last week's
// master copy.
struct EmptyCase {
  const char* name;
  std::string content;
};

class HostileEmpty : public Hostile, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(HostileEmpty, IsRefusedAndTheHubKept) {
  const EmptyCase& c = GetParam();
  write("NL/UP/HUB500.077", c.content);
  write("NL/MASTER/HUB500.070", hub500_in());

  const auto result = run_net(kHub500Table);
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n"
                                       "HUB500.077 -- No nodelist entry in the file\n"
                                       "Fatal error(s) caused file \"HUB500.077\" to be rejected\r\n" +
                                       kErrorReportLine +
                                       "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\BAD\\HUB500.077\"\n"
                                       "Processing Hub       500 -- file C:\\NL\\MASTER\\HUB500.070\n",
                                       body), dir.path().string()));
  EXPECT_EQ(read("NL/BAD/HUB500.077"), c.content);
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  EXPECT_EQ(read("NL/MSG/1.MSG"), notification({"HUB500.077 received with errors", 100, 500},
                                               rejection_body("HUB500.077", " -- No nodelist entry in the file\r\n\r\n")));
  expect_files({"NL/BAD/HUB500.077", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG"});
}

INSTANTIATE_TEST_SUITE_P(
    IntakeHostile, HostileEmpty,
    ::testing::Values(EmptyCase{"Empty", ""}, EmptyCase{"NulBytes", std::string(512, '\0')},
                      EmptyCase{"EndOfFileByteFirst", "\x1A" + hub500_in()},
                      EmptyCase{"CommentsOnly", ";A Hub 500\r\n;S nothing this week\r\n\r\n"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Random bytes under an archive's name: the archiver refuses them; the
// upload is filed with the rejected files, never deleted, and the status
// says a file was rejected.
TEST_F(Hostile, RandomBytesAsAnArchiveAreSetAside) {
  const std::string bytes = junk(4096);
  write("NL/UP/HUB500.A77", bytes);

  const auto result = run_net(kHub500Table);
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_EQ(read("NL/BAD/HUB500.A77"), bytes);
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.A77 received with errors", 100, 500},
                         "Unable to unpack archive \"HUB500.A77\".  Please resubmit it."));
  expect_files({"NL/BAD/HUB500.A77", "NL/MSG/1.MSG"});
}

// --- Archives and difference files with shell syntax in their names -------

// The archiver gets the name as one argument: the real archiver unpacks it.
TEST_F(Hostile, ArchiveNamedWithCommandSubstitutionIsUnpacked) {
  write("NL/UP/HUB500.077", hub500_in());
  pack("UP/HUB500.A77", "UP/HUB500.077");
  std::filesystem::rename(dir.path() / "NL/UP/HUB500.A77", dir.path() / "NL/UP/HUB500.A$(touch PWNED)");

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Attempting to unpack archive \"C:\\NL\\UP\\HUB500.A$(touch PWNED)\"\n" +
                                           accepted_walk("HUB500.077"),
                                       body), dir.path().string()));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  expect_files({"NL/MASTER/HUB500.077", "NL/MSG/1.MSG"});
}

TEST_F(Hostile, DifferenceFileNamedWithBackticksIsApplied) {
  const std::string old_body = hub_line() + node_line(501) + node_line(502);
  const std::string new_body = hub_line() + node_line(501);
  write("NL/MASTER/HUB500.070", hub_issue("March 10", "070", old_body));
  write("NL/UP/HUB500.D`touch PWNED`;rm -rf ..",
        hub_issue_header("March 10", "070", old_body) + "D1\r\nA1\r\n" +
            hub_issue_header("March 17", "077", new_body) + "C2\r\nD1\r\n");

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string body = net100_body(new_body);
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out,
            host_paths(processing_out("Attempting to apply difference file \"C:\\NL\\UP\\HUB500.D`touch PWNED`;rm -rf ..\"\n" +
                               accepted_walk("HUB500.077"),
                           body), dir.path().string()));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub_issue("March 17", "077", new_body));
  expect_files({"NL/MASTER/HUB500.070", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG"});
}

// The name a difference file's result would take is held by files the
// program leaves alone (letter-case twins) or by a directory: the difference
// file is not applied, nothing held there is touched, and the search goes on.
struct BlockedCase {
  const char* name;
  bool twins;  // twins HUB500.077 and hub500.077, else a directory HUB500.077
  std::string err;
};

class HostileBlockedResult : public Hostile, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(HostileBlockedResult, DifferenceFileIsNotApplied) {
  const BlockedCase& c = GetParam();
  const std::string kTakenName = "Another file here has the name of the file it rebuilds, HUB500.077";
  const std::string old_body = hub_line() + node_line(501) + node_line(502);
  const std::string new_body = hub_line() + node_line(501);
  write("NL/MASTER/HUB500.070", hub_issue("March 10", "070", old_body));
  write("NL/UP/HUB500.D77", hub_issue_header("March 10", "070", old_body) + "D1\r\nA1\r\n" +
                                hub_issue_header("March 17", "077", new_body) + "C2\r\nD1\r\n");
  std::vector<std::string> kept = {"NL/BAD/HUB500.D77", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG"};
  if (c.twins) {
    write("NL/UP/HUB500.077", hub_line_in(501) + ";S upper\n");
    write("NL/UP/hub500.077", hub_line_in(501) + ";S lower\n");
    kept.insert(kept.end(), {"NL/UP/HUB500.077", "NL/UP/hub500.077"});
  } else {
    write("NL/UP/HUB500.077/INSIDE", "a file in the directory\n");
    kept.push_back("NL/UP/HUB500.077/INSIDE");
  }

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 2) << result.out << result.err;
  const std::string body = net100_body(old_body);
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Attempting to apply difference file \"C:\\NL\\UP\\HUB500.D77\"\n"
                                       "Unable to apply difference file \"C:\\NL\\UP\\HUB500.D77\".  " + kTakenName + ".\n" +
                                       kErrorReportLine +
                                       "Moving \"C:\\NL\\UP\\HUB500.D77\" to \"C:\\NL\\BAD\\HUB500.D77\"\n"
                                       "Processing Hub       500 -- file C:\\NL\\MASTER\\HUB500.070\n",
                                       body), dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths(c.err, dir.path().string()));
  if (c.twins) {
    EXPECT_EQ(read("NL/UP/HUB500.077"), hub_line_in(501) + ";S upper\n");
    EXPECT_EQ(read("NL/UP/hub500.077"), hub_line_in(501) + ";S lower\n");
  }
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.D77 received with errors", 100, 500},
                         "Unable to apply difference file \"HUB500.D77\".  Please submit your full update file.\r\n" +
                             kTakenName + ".\r\n"));
  expect_files(kept);
}

INSTANTIATE_TEST_SUITE_P(
    IntakeHostile, HostileBlockedResult,
    ::testing::Values(BlockedCase{"LetterCaseTwins", true,
                                  ignoring("HUB500.077") + ignoring("hub500.077") + ignoring("HUB500.077") +
                                      ignoring("hub500.077")},
                      BlockedCase{"Directory", false, ""}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// An archive made by hand (the archiver would not store such names): its
// members "..\\OUT" and "C:EVIL" have names the program could take for
// paths; the archive is refused whole, the segment beside them included.
TEST_F(Hostile, ArchiveMembersWithPathNamesRefuseTheArchive) {
  const std::string archive = arc_member("..\\OUT", "escaped\n") + arc_member("C:EVIL", "escaped\n") +
                              arc_member("HUB500.077", hub500_in()) + std::string("\x1A\0", 2);
  write("NL/UP/HUB500.A77", archive);

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body()));
  EXPECT_EQ(read("NL/BAD/HUB500.A77"), archive);
  EXPECT_NE(read("NL/MSG/1.MSG").find("It holds \"..\\OUT\"; only files HUB500.* may be in it."), std::string::npos);
  expect_files({"NL/BAD/HUB500.A77", "NL/MSG/1.MSG"});
}

}  // namespace
}  // namespace vx::e2e
