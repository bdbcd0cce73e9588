// Weekly runs of net 100's coordinator that take in hub 500's update: an
// archive unpacked by the real archiver, difference files against earlier
// issues, a rejected upload with an accepted copy waiting, checking runs, and
// last week's master copy carried over to this issue.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"

namespace vx::e2e {
namespace {


// --- Archives ------------------------------------------------------------

class IntakeArchive : public IntakeTree {};

TEST_F(IntakeArchive, UploadedArchiveIsUnpackedProcessedAndFiledUnderThisIssue) {
  write("NL/UP/HUB500.077", hub500_in());
  pack("UP/HUB500.A77", "UP/HUB500.077");
  ASSERT_FALSE(dir.exists("NL/UP/HUB500.077"));
  // Older generations elsewhere: the mail-file and update copies go, the
  // master keeps last week's.
  write("NL/MAIL/HUB500.070", "old mail copy\n");
  write("NL/UPD/HUB500.070", "old update copy\n");
  write("NL/MASTER/HUB500.070", "last week\n");

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Attempting to unpack archive \"C:\\NL\\UP\\HUB500.A77\"\n"
                                       "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n"
                                       "Receipt 1.MSG to 1:100/500\n"
                                       "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                                       body), dir.path().string()));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.077 received", 100, 500}, receipt_body("HUB500.077")));
  EXPECT_EQ(after_banner(result.err), host_paths("Extracting file: HUB500.077\n", dir.path().string()));  // the archiver's own words
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.070", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG",
                                               "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// An archive the archiver refuses is filed with the rejected files (never
// deleted), the submitter is asked to send it again, the run's status says
// a file was rejected, and the search goes on in the next directory. It
// was the hub's newest upload: an older one beside it is filed as bad.
TEST_F(IntakeArchive, UnreadableArchiveIsSetAsideAndTheNextFileTaken) {
  write("NL/UP/HUB500.A77", "this is no archive\n");
  write("NL/UP/HUB500.TXT", hub_line_in(500) + ";S older\n");
  write("NL/MAIL/HUB500.TXT", hub500_in());
  changed_ago("NL/UP/HUB500.A77", 60);
  changed_ago("NL/UP/HUB500.TXT", 3600);

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 2) << result.out << result.err;

  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Passing over \"C:\\NL\\UP\\HUB500.TXT\": \"HUB500.A77\" is a newer "
                                       "upload of the same file\n"
                                       "Moving \"C:\\NL\\UP\\HUB500.TXT\" to \"C:\\NL\\BAD\\HUB500.TXT\"\n"
                                       "Attempting to unpack archive \"C:\\NL\\UP\\HUB500.A77\"\n"
                                       "Error report 1.MSG to 1:100/500\n"
                                       "Moving \"C:\\NL\\UP\\HUB500.A77\" to \"C:\\NL\\BAD\\HUB500.A77\"\n"
                                       "Processing Hub       500 -- file C:\\NL\\MAIL\\HUB500.TXT\n"
                                       "Receipt 2.MSG to 1:100/500\n"
                                       "Moving \"C:\\NL\\MAIL\\HUB500.TXT\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                                       body), dir.path().string()));
  const std::string err = after_banner(result.err);
  const std::string failure = shown("Unable to unpack archive \"C:\\NL\\UP\\HUB500.A77\".  ");
  ASSERT_GE(err.size(), failure.size()) << err;
  EXPECT_EQ(err.substr(err.size() - failure.size()), failure) << err;
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.A77 received with errors", 100, 500},
                         "Unable to unpack archive \"HUB500.A77\".  Please resubmit it."));
  EXPECT_EQ(read("NL/MSG/2.MSG"), notification({"HUB500.TXT received", 100, 500}, receipt_body("HUB500.TXT")));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  EXPECT_EQ(read("NL/BAD/HUB500.A77"), "this is no archive\n");
  EXPECT_EQ(read("NL/BAD/HUB500.TXT"), hub_line_in(500) + ";S older\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.A77", "NL/BAD/HUB500.TXT", "NL/MASTER/HUB500.077",
                                               "NL/MSG/1.MSG", "NL/MSG/2.MSG", "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// A hub's archive that also holds node 77's segment can neither bring it in
// nor replace node 77's own waiting upload: the archive is refused whole,
// hub 500 keeps last week's segment, and node 77's own upload is taken.
TEST_F(IntakeArchive, OneSubmittersArchiveCannotReplaceAnothersUpload) {
  write("NL/UP/HUB500.077", hub500_in());
  write("NL/UP/NODE77.TXT", node_line_in(999));  // the forged entry
  pack("UP/HUB500.A77", "UP/HUB500.077");
  pack("UP/HUB500.A77", "UP/NODE77.TXT");
  const std::string archive = read("NL/UP/HUB500.A77");
  write("NL/UP/NODE77.TXT", node_line_in(77));  // node 77's own upload
  write("NL/MASTER/HUB500.070", hub500_in());

  const auto result = run_net(kHub500Table + "NODE 77 NODE77.TXT\n");
  ASSERT_EQ(result.status, 2) << result.out << result.err;
  const std::string body = net100_body(hub500_list() + node_line(77));
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(read("NL/MASTER/NODE77.TXT"), node_line_in(77));
  EXPECT_EQ(read("NL/BAD/HUB500.A77"), archive);
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.A77 received with errors", 100, 500},
                         "Unable to unpack archive \"HUB500.A77\".  It holds \"NODE77.TXT\"; only files HUB500.* "
                         "may be in it.  Please resubmit it."));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.A77", "NL/MASTER/HUB500.077", "NL/MASTER/NODE77.TXT",
                                               "NL/MSG/1.MSG", "NL/MSG/2.MSG", "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// An archive whose only member is named like the archive itself: the
// member never replaces the archive, and the archive, which gives nothing
// new, is filed with the rejected files instead of vanishing.
TEST_F(IntakeArchive, ArchiveHoldingItsOwnNameDoesNotDeleteItself) {
  write("NL/UP/HUB500.A77", "a member named like its archive\n");
  pack("UP/PACKED.ARC", "UP/HUB500.A77");
  std::filesystem::rename(dir.path() / "NL/UP/PACKED.ARC", dir.path() / "NL/UP/HUB500.A77");
  const std::string archive = read("NL/UP/HUB500.A77");
  write("NL/MASTER/HUB500.070", hub500_in());

  const auto result = run_net(kHub500Table);
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list())));
  EXPECT_EQ(read("NL/BAD/HUB500.A77"), archive);
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.A77 received with errors", 100, 500},
                         "Unable to unpack archive \"HUB500.A77\".  It holds no new file HUB500.*.  "
                         "Please resubmit it."));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.A77", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG",
                                               "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// An archive bomb: its listing states 200 MB unpacked. It is not unpacked,
// the submitter is told why, and the archive is filed as rejected.
TEST_F(IntakeArchive, ArchiveBombIsNotUnpacked) {
  const std::string bomb =
      arc_member("HUB500.077", "zeros...", 200UL * 1024 * 1024) + std::string("\x1A\0", 2);
  write("NL/UP/HUB500.A77", bomb);
  write("NL/MASTER/HUB500.070", hub500_in());

  const auto result = run_net(kHub500Table);
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list())));
  EXPECT_EQ(read("NL/BAD/HUB500.A77"), bomb);
  EXPECT_EQ(after_banner(result.err), host_paths("Unable to unpack archive \"C:\\NL\\UP\\HUB500.A77\".  "
                                      "It holds more than 64 files or more than 64 MB.\n", dir.path().string()));
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.A77 received with errors", 100, 500},
                         "Unable to unpack archive \"HUB500.A77\".  It holds more than 64 files or more than 64 MB.  "
                         "Please resubmit it."));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.A77", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG",
                                               "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// --- Difference files ----------------------------------------------------

// Last week's issue 070 (nodes 501, 502), this week's 077 (501, 503), and an
// issue of three weeks ago, 056 (499, 501).
const std::string kBody070 = hub_line() + node_line(501) + node_line(502);
const std::string kBody077 = hub_line() + node_line(501) + node_line(503);
const std::string kBody056 = hub_line() + node_line(499) + node_line(501);
const std::string kIssue070 = hub_issue("March 10", "070", kBody070);
const std::string kIssue077 = hub_issue("March 17", "077", kBody077);
const std::string kIssue063 = hub_issue("March 3", "063", kBody070);

// From issue 070 to 077: header replaced, hub and 501 kept, 502 dropped, 503 added.
const std::string kDiff070 = hub_issue_header("March 10", "070", kBody070) + "D1\r\nA1\r\n" +
                             hub_issue_header("March 17", "077", kBody077) + "C2\r\nD1\r\nA1\r\n" +
                             node_line(503);
// The same change made from issue 063, whose lines are those of 070.
const std::string kDiff063 = hub_issue_header("March 3", "063", kBody070) + "D1\r\nA1\r\n" +
                             hub_issue_header("March 17", "077", kBody077) + "C2\r\nD1\r\nA1\r\n" +
                             node_line(503);

class IntakeDifference : public IntakeTree {};

TEST_F(IntakeDifference, AppliedToLastWeeksMasterCopy) {
  write("NL/MASTER/HUB500.070", kIssue070);
  write("NL/UP/HUB500.D77", kDiff070);

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string body = net100_body(kBody077);
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Attempting to apply difference file \"C:\\NL\\UP\\HUB500.D77\"\n"
                                       "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n"
                                       "Receipt 1.MSG to 1:100/500\n"
                                       "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                                       body), dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  // The rebuilt issue, byte for byte, filed beside the base it was made from.
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), kIssue077);
  EXPECT_EQ(read("NL/MASTER/HUB500.070"), kIssue070);
  EXPECT_EQ(read("NL/MSG/1.MSG"), notification({"HUB500.077 received", 100, 500}, receipt_body("HUB500.077")));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.070", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG",
                                               "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// Every candidate base is tried, newest issue first and the update copy
// before the master copy: the one that fits is the last, master's 063.
TEST_F(IntakeDifference, TheOnlyFittingBaseIsTheLastCandidate) {
  write("NL/UPD/HUB500.077", kIssue077);  // this week's, from an earlier checking run
  write("NL/MASTER/HUB500.070", kIssue070);
  write("NL/UPD/HUB500.063", hub_issue("March 3", "063", kBody056));  // same header day, other lines
  write("NL/MASTER/HUB500.063", kIssue063);
  write("NL/MAIL/HUB500.D77", kDiff063);

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string body = net100_body(kBody077);
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Attempting to apply difference file \"C:\\NL\\MAIL\\HUB500.D77\"\n"
                                       "Processing Hub       500 -- file C:\\NL\\MAIL\\HUB500.077\n"
                                       "Receipt 1.MSG to 1:100/500\n"
                                       "Moving \"C:\\NL\\MAIL\\HUB500.077\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                                       body), dir.path().string()));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), kIssue077);
  EXPECT_EQ(read("NL/MSG/1.MSG"), notification({"HUB500.077 received", 100, 500}, receipt_body("HUB500.077")));
  // The update directory's copies of the sub-segment are gone; master keeps its generations.
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.063", "NL/MASTER/HUB500.070",
                                               "NL/MASTER/HUB500.077", "NL/MSG/1.MSG", "NL/NET.CTL",
                                               "NL/OUT/NODELIST.077"}));
}

// A difference file that rebuilds no verified file: made against an issue
// the coordinator does not hold (refused by its reference line, D first, or,
// when its first command does not drop a line, by the CRC of the rebuilt
// file), or faulty in itself. Nothing it made stays; the difference file is
// filed with the rejected files, the console and the submitter are told
// why, the submitter is asked for the full file, and the search goes on to
// the master copy of last week, which becomes this issue's.
struct WrongIssueCase {
  const char* name;
  std::string diff;
  std::string reason;  // as the console line and the message give it
};

class IntakeWrongIssue : public IntakeTree, public ::testing::WithParamInterface<WrongIssueCase> {};

TEST_P(IntakeWrongIssue, EveryCandidateFailsAndTheFullFileIsAskedFor) {
  write("NL/MASTER/HUB500.070", kIssue070);
  write("NL/MASTER/HUB500.063", kIssue063);
  write("NL/UPD/HUB500.070", kIssue070);
  write("NL/UP/HUB500.D77", GetParam().diff);

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 2) << result.out << result.err;

  // The update copy of last week is the first full file the search meets.
  const std::string body = net100_body(kBody070);
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out,
            host_paths(processing_out("Attempting to apply difference file \"C:\\NL\\UP\\HUB500.D77\"\n"
                           "Unable to apply difference file \"C:\\NL\\UP\\HUB500.D77\".  " + GetParam().reason + ".\n"
                           "Error report 1.MSG to 1:100/500\n"
                           "Moving \"C:\\NL\\UP\\HUB500.D77\" to \"C:\\NL\\BAD\\HUB500.D77\"\n"
                           "Processing Hub       500 -- file C:\\NL\\UPD\\HUB500.070\n"
                           "Moving \"C:\\NL\\UPD\\HUB500.070\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                           body), dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.D77 received with errors", 100, 500},
                         "Unable to apply difference file \"HUB500.D77\".  Please submit your full update file.\r\n" +
                             GetParam().reason + ".\r\n"));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), kIssue070);
  EXPECT_EQ(read("NL/BAD/HUB500.D77"), GetParam().diff);
  // Generation 063 of the master directory goes when an update copy is filed.
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.D77", "NL/MASTER/HUB500.070", "NL/MASTER/HUB500.077",
                                               "NL/MSG/1.MSG", "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// A difference file left behind by a run stopped after its result was put
// in place, met again a week later beside the hub's newer full upload: it
// is filed as bad unapplied, and the newer upload is published.
TEST_F(IntakeDifference, LeftoverDifferenceFileNeverWinsOverANewerUpload) {
  const std::string diff063to070 = hub_issue_header("March 3", "063", kBody070) + "D1\r\nA1\r\n" +
                                   hub_issue_header("March 10", "070", kBody077) + "C2\r\nD1\r\nA1\r\n" +
                                   node_line(503);
  write("NL/MASTER/HUB500.063", kIssue063);
  write("NL/MASTER/HUB500.070", hub_issue("March 10", "070", kBody077));  // its result, filed last week
  write("NL/UP/HUB500.D70", diff063to070);
  write("NL/UP/HUB500.TXT", hub500_in());  // the newer full upload
  changed_ago("NL/UP/HUB500.D70", 7 * 24 * 3600);

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Passing over \"C:\\NL\\UP\\HUB500.D70\": \"HUB500.TXT\" is a newer "
                                       "upload of the same file\n"
                                       "Moving \"C:\\NL\\UP\\HUB500.D70\" to \"C:\\NL\\BAD\\HUB500.D70\"\n"
                                       "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.TXT\n"
                                       "Receipt 1.MSG to 1:100/500\n"
                                       "Moving \"C:\\NL\\UP\\HUB500.TXT\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                                       body), dir.path().string()));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.D70", "NL/MASTER/HUB500.063", "NL/MASTER/HUB500.070",
                                               "NL/MASTER/HUB500.077", "NL/MSG/1.MSG", "NL/NET.CTL",
                                               "NL/OUT/NODELIST.077"}));
}

INSTANTIATE_TEST_SUITE_P(
    IntakeDifference, IntakeWrongIssue,
    ::testing::Values(
        WrongIssueCase{"ReferenceLineOfAnotherIssue",
                       hub_issue_header("February 25", "056", kBody056) + "D1\r\nA1\r\n" +
                           hub_issue_header("March 17", "077", kBody077) + "C1\r\nD1\r\nC1\r\nA1\r\n" +
                           node_line(503),
                       "No kept issue begins with its first line (tried HUB500.070, HUB500.063)"},
        // Applied to 070 or 063 this keeps 502 where 056 had 501.
        WrongIssueCase{"CrcOfTheRebuiltFileDiffers",
                       hub_issue_header("February 25", "056", kBody056) + "A1\r\n" +
                           hub_issue_header("March 17", "077", kBody077) + "D1\r\nC1\r\nD1\r\nC1\r\nA1\r\n" +
                           node_line(503),
                       "Applied to HUB500.070, it rebuilds a file whose first line states CRC " + crc5(kBody077) +
                           ", but its CRC is " + crc5(hub_line() + node_line(502) + node_line(503))},
        // The right change, but its new header states no CRC.
        WrongIssueCase{"HeaderLineWithoutACrc",
                       hub_issue_header("March 10", "070", kBody070) +
                           "D1\r\nA1\r\n;A Hub Nodelist for this week\r\nC2\r\nD1\r\nA1\r\n" + node_line(503),
                       "Applied to HUB500.070, it rebuilds a file whose first line states no CRC to check"},
        WrongIssueCase{"CommandOfAnotherLetter",
                       hub_issue_header("March 10", "070", kBody070) + "D1\r\nA1\r\n" +
                           hub_issue_header("March 17", "077", kBody077) + "K2\r\nD1\r\nA1\r\n" + node_line(503),
                       "Line 5 is not a command A, C or D with a count"},
        WrongIssueCase{"BaseEndsBeforeTheCommands",
                       hub_issue_header("March 10", "070", kBody070) + "D1\r\nA1\r\n" +
                           hub_issue_header("March 17", "077", kBody077) + "C9\r\nA1\r\n" + node_line(503),
                       "HUB500.070 ended before its commands did"},
        WrongIssueCase{"CommandsEndWithinAnAddition",
                       hub_issue_header("March 10", "070", kBody070) + "D1\r\nA1\r\n" +
                           hub_issue_header("March 17", "077", kBody077) + "C2\r\nD1\r\nA3\r\n" + node_line(503),
                       "It ends within the lines of the command on line 7"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });


// --- A rejected upload, a waiting update copy -----------------------------

// Hub 500's upload names hub 501 in its first statement and is rejected; the
// copy accepted by an earlier checking run waits in the update directory and
// is used instead.
TEST_F(IntakeTree, RejectedUploadGoesToBadFilesAndTheUpdateCopyIsUsed) {
  const std::string wrong = hub_line_in(501) + node_line_in(502);
  write("NL/UP/HUB500.077", wrong);
  write("NL/UPD/HUB500.077", hub500_in());
  write("NL/MASTER/HUB500.070", "last week\n");
  write("NL/MASTER/HUB500.063", "two weeks ago\n");

  const auto result = run_net(kHub500Table);
  EXPECT_EQ(result.status, 2) << result.out << result.err;

  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out,
            host_paths(processing_out("Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n"
                           "Hub,501,Hub_501,There,Hub_Op,1-234-567-501,9600,CM\n"
                           "HUB500.077 -- Expected \"Hub 500\", got \"Hub 501\"\n"
                           "Fatal error(s) caused file \"HUB500.077\" to be rejected\r\n"
                           "Error report 1.MSG to 1:100/500\n"
                           "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\BAD\\HUB500.077\"\n"
                           "Processing Hub       500 -- file C:\\NL\\UPD\\HUB500.077\n"
                           "Moving \"C:\\NL\\UPD\\HUB500.077\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                           body), dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  EXPECT_EQ(read("NL/BAD/HUB500.077"), wrong);
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.077 received with errors", 100, 500},
                         rejection_body("HUB500.077", "Hub,501,Hub_501,There,Hub_Op,1-234-567-501,9600,CM\r\n"
                                                      " -- Expected \"Hub 500\", got \"Hub 501\"\r\n\r\n")));
  // No receipt for the update copy; master's generation 063 is removed.
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.077", "NL/MASTER/HUB500.070", "NL/MASTER/HUB500.077",
                                               "NL/MSG/1.MSG", "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// Without a bad-file directory a rejected upload is deleted; with nothing
// else anywhere the sub-segment is reported missing.
TEST_F(IntakeTree, RejectedUploadWithoutBadFileDirectoryIsDeleted) {
  write("NL/MAIL/HUB500.077", hub_line_in(501));
  std::string control = IntakeTree::control(kHub500Table);
  control.erase(control.find("BADFILES BAD\n"), 13);
  write("NL/NET.CTL", control);

  const auto result = run({"NET.CTL"});
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  const std::string body = net100_body();
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Processing Hub       500 -- file C:\\NL\\MAIL\\HUB500.077\n"
                                       "Hub,501,Hub_501,There,Hub_Op,1-234-567-501,9600,CM\n"
                                       "HUB500.077 -- Expected \"Hub 500\", got \"Hub 501\"\n"
                                       "Fatal error(s) caused file \"HUB500.077\" to be rejected\r\n"
                                       "Error report 1.MSG to 1:100/500\n"
                                       "No other file found for Hub 500 file HUB500\n",
                                       body), dir.path().string()));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MSG/1.MSG", "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// --- Last week's master copy ---------------------------------------------

// Nothing new from hub 500: its newest generation in the master directory is
// used and becomes this issue's; generation 063 is removed.
struct MasterCase {
  const char* name;
  std::vector<std::string> before;  // generations in NL/MASTER, newest first
  std::string found;                // the one processed
  std::vector<std::string> after;
};

class IntakeMasterCopy : public IntakeTree, public ::testing::WithParamInterface<MasterCase> {};

TEST_P(IntakeMasterCopy, NewestGenerationBecomesThisIssues) {
  const MasterCase& c = GetParam();
  for (const auto& name : c.before) write("NL/MASTER/" + name, hub500_in() + ";S from " + name + "\n");
  write("NL/MASTER/HUB500.056", "three weeks old, never looked at\n");

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  // A rename says nothing, and no receipt is sent for a master copy.
  EXPECT_EQ(result.out, host_paths(processing_out("Processing Hub       500 -- file C:\\NL\\MASTER\\" + c.found + "\n", body), dir.path().string()));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in() + ";S from " + c.found + "\n");
  std::vector<std::string> expected;
  for (const auto& name : c.after) expected.push_back("NL/MASTER/" + name);
  expected.insert(expected.end(), {"NL/NET.CTL", "NL/OUT/NODELIST.077"});
  EXPECT_EQ(files(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    IntakeRuns, IntakeMasterCopy,
    ::testing::Values(MasterCase{"LastWeekRenamedTwoWeeksAgoRemoved",
                                 {"HUB500.070", "HUB500.063"},
                                 "HUB500.070",
                                 {"HUB500.056", "HUB500.077"}},
                      MasterCase{"TwoWeeksOldRenamed", {"HUB500.063"}, "HUB500.063", {"HUB500.056", "HUB500.077"}},
                      MasterCase{"ThisIssueAlreadyThere",
                                 {"HUB500.077", "HUB500.070", "HUB500.063"},
                                 "HUB500.077",
                                 {"HUB500.056", "HUB500.070", "HUB500.077"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// --- Checking runs -------------------------------------------------------

// A checking run (/T) searches only the upload and mail-file directories,
// files an accepted update into the update directory, says nothing of
// sub-segments it does not find, and exits with 3 plus the worst severity.
struct CheckingCase {
  const char* name;
  std::string upload;  // NL/UP/HUB500.077
  int status;
  std::string walk;    // standard output between the Begin and CRC lines
  std::string kept;    // the file that ends in NL/UPD or NL/BAD
  std::string message;
};

std::vector<CheckingCase> checking_cases() {
  const std::string received = "Your nodelist update, HUB500.077, has been received";
  const std::string correct = ".  Please correct the following errors and resubmit.\r\n\r\n";
  return {
      {"Clean", hub500_in(), 3,
       "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n"
       "Receipt 1.MSG to 1:100/500\n"
       "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\UPD\\HUB500.077\"\n",
       "NL/UPD/HUB500.077",
       notification({"HUB500.077 received", 100, 500}, receipt_body("HUB500.077"))},
      {"LineDropped", hub500_in() + ",503,Node_503,There,Op,1-234,2400\n", 4,
       "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n"
       ",503,Node_503,There,Op,1-234,2400,\n"
       "HUB500.077 -- Phone number \"1-234\" has fewer than 3 parts\n"
       "Error report 1.MSG to 1:100/500\n"
       "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\UPD\\HUB500.077\"\n",
       "NL/UPD/HUB500.077",
       notification({"HUB500.077 received with errors", 100, 500},
                    received + correct + ",503,Node_503,There,Op,1-234,2400,\r\n" +
                        " -- Phone number \"1-234\" has fewer than 3 parts\r\n\r\n")},
      {"Rejected", hub_line_in(501), 5,
       "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n"
       "Hub,501,Hub_501,There,Hub_Op,1-234-567-501,9600,CM\n"
       "HUB500.077 -- Expected \"Hub 500\", got \"Hub 501\"\n"
       "Fatal error(s) caused file \"HUB500.077\" to be rejected\r\n"
       "Error report 1.MSG to 1:100/500\n"
       "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\BAD\\HUB500.077\"\n",
       "NL/BAD/HUB500.077",
       notification({"HUB500.077 received with errors", 100, 500},
                    received + correct +
                        "Hub,501,Hub_501,There,Hub_Op,1-234-567-501,9600,CM\r\n"
                        " -- Expected \"Hub 500\", got \"Hub 501\"\r\n\r\n"
                        "Fatal error(s) caused file \"HUB500.077\" to be rejected\r\n")},
  };
}

class IntakeChecking : public IntakeTree, public ::testing::WithParamInterface<CheckingCase> {};

TEST_P(IntakeChecking, OnlyReceivedFilesAreSearched) {
  const CheckingCase& c = GetParam();
  write("NL/UP/HUB500.077", c.upload);
  write("NL/UPD/HUB500.070", "an older update copy\n");
  // Hub 600 has copies only in the kept directories: not looked at.
  write("NL/UPD/HUB600.077", hub_line_in(600));
  write("NL/MASTER/HUB600.070", hub_line_in(600));
  write("NL/MASTER/HUB600.063", hub_line_in(600));

  const auto result = run_net(kHub500Table + "HUB 600 HUB600\n", {"/T"});
  EXPECT_EQ(result.status, c.status) << result.out << result.err;
  EXPECT_EQ(result.out, host_paths("Checking run: the switch /T was given\n" + begin_line("NODELIST") + c.walk +
                                        "\nCRC = 00000\n\n", dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  EXPECT_EQ(read(c.kept), c.upload);
  EXPECT_EQ(read("NL/MSG/1.MSG"), c.message);
  // An accepted update replaces every older update copy; a rejected one
  // leaves them alone. No list is made.
  std::vector<std::string> expected = {c.kept, "NL/MASTER/HUB600.063", "NL/MASTER/HUB600.070", "NL/MSG/1.MSG",
                                       "NL/NET.CTL"};
  if (c.status == 5) expected.push_back("NL/UPD/HUB500.070");
  expected.push_back("NL/UPD/HUB600.077");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files(), expected);
}

INSTANTIATE_TEST_SUITE_P(IntakeRuns, IntakeChecking, ::testing::ValuesIn(checking_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A checking run without an update directory, by the switch or on a day
// that is not the PROCESS day, leaves the accepted uploads where they lie
// and says so; the processing run after it takes them and publishes both.
struct NoUpdateCase {
  const char* name;
  std::vector<std::string> switches;
  std::string extra;   // statements
  std::string reason;  // the first line of the checking run
};

class CheckingWithoutUpdate : public IntakeTree, public ::testing::WithParamInterface<NoUpdateCase> {};

TEST_P(CheckingWithoutUpdate, AcceptedUploadsWaitForTheProcessingRun) {
  const NoUpdateCase& c = GetParam();
  std::string ctl = control(kHub500Table + "HUB 600 HUB600\n", c.extra);
  ctl.erase(ctl.find("UPDATE UPD\n"), 11);
  write("NL/NET.CTL", ctl);
  write("NL/UP/HUB500.TXT", hub500_in());
  write("NL/MAIL/HUB600.TXT", hub_line_in(600));

  std::vector<std::string> args = {"NET.CTL"};
  args.insert(args.end(), c.switches.begin(), c.switches.end());
  const auto checking = run(args);
  EXPECT_EQ(checking.status, 3) << checking.out << checking.err;
  EXPECT_EQ(checking.out, host_paths(c.reason + "\n" + begin_line("NODELIST") +
                              "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.TXT\n"
                              "Receipt 1.MSG to 1:100/500\n"
                              "Leaving \"C:\\NL\\UP\\HUB500.TXT\" where it is: a checking run without an "
                              "UPDATE directory\n"
                              "Processing Hub       600 -- file C:\\NL\\MAIL\\HUB600.TXT\n"
                              "Receipt 2.MSG to 1:100/600\n"
                              "Leaving \"C:\\NL\\MAIL\\HUB600.TXT\" where it is: a checking run without an "
                              "UPDATE directory\n"
                              "\nCRC = 00000\n\n", dir.path().string()));
  EXPECT_EQ(read("NL/UP/HUB500.TXT"), hub500_in());
  EXPECT_EQ(read("NL/MAIL/HUB600.TXT"), hub_line_in(600));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MAIL/HUB600.TXT", "NL/MSG/1.MSG", "NL/MSG/2.MSG",
                                               "NL/MSG/RECEIPTS.DAT", "NL/NET.CTL", "NL/UP/HUB500.TXT"}));

  // The next checking run finds hub 500's upload as it was: no second
  // receipt. Hub 600 has sent a new file meanwhile: it is told again.
  write("NL/MAIL/HUB600.TXT", hub_line_in(600) + ";S again\n");
  const auto again = run(args);
  EXPECT_EQ(again.status, 3) << again.out << again.err;
  EXPECT_EQ(again.out.find("Receipt 3.MSG to 1:100/600\n") != std::string::npos, true) << again.out;
  EXPECT_EQ(again.out.find("to 1:100/500"), std::string::npos) << again.out;
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MAIL/HUB600.TXT", "NL/MSG/1.MSG", "NL/MSG/2.MSG", "NL/MSG/3.MSG",
                                               "NL/MSG/RECEIPTS.DAT", "NL/NET.CTL", "NL/UP/HUB500.TXT"}));

  // The processing run takes both without telling either again (each was
  // told of as it is), and the memory goes.
  const auto processing = run({"NET.CTL", "/P"});
  EXPECT_EQ(processing.status, 0) << processing.out << processing.err;
  EXPECT_EQ(processing.out.find("Receipt"), std::string::npos) << processing.out;
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list() + hub_line(600))));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  EXPECT_EQ(read("NL/MASTER/HUB600.077"), hub_line_in(600) + ";S again\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.077", "NL/MASTER/HUB600.077", "NL/MSG/1.MSG",
                                               "NL/MSG/2.MSG", "NL/MSG/3.MSG", "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

INSTANTIATE_TEST_SUITE_P(
    IntakeRuns, CheckingWithoutUpdate,
    ::testing::Values(NoUpdateCase{"TestSwitch", {"/T"}, "", "Checking run: the switch /T was given"},
                      NoUpdateCase{"NotTheProcessDay", {}, "PROCESS FRIDAY\n",
                                   "Checking run: today is not the PROCESS day (FRIDAY)"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// --- Where the search goes on ----------------------------------------------

// After a rejected upload the search goes on in the next directory; an
// older upload of the same sub-segment beside it is filed as bad first, so
// that no later week takes it.
TEST_F(IntakeTree, SearchGoesOnInTheNextDirectoryAfterARejection) {
  write("NL/UP/HUB500.077", hub_line_in(501));
  write("NL/UP/HUB500.TXT", hub500_in() + ";S in the upload directory\n");
  write("NL/MAIL/HUB500.MSG", hub500_in());
  changed_ago("NL/UP/HUB500.077", 600);
  changed_ago("NL/UP/HUB500.TXT", 3600);

  const auto result = run_net(kHub500Table);
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out,
            host_paths(processing_out("Passing over \"C:\\NL\\UP\\HUB500.TXT\": \"HUB500.077\" is a newer upload of the "
                           "same file\n"
                           "Moving \"C:\\NL\\UP\\HUB500.TXT\" to \"C:\\NL\\BAD\\HUB500.TXT\"\n"
                           "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n"
                           "Hub,501,Hub_501,There,Hub_Op,1-234-567-501,9600,CM\n"
                           "HUB500.077 -- Expected \"Hub 500\", got \"Hub 501\"\n"
                           "Fatal error(s) caused file \"HUB500.077\" to be rejected\r\n"
                           "Error report 1.MSG to 1:100/500\n"
                           "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\BAD\\HUB500.077\"\n"
                           "Processing Hub       500 -- file C:\\NL\\MAIL\\HUB500.MSG\n"
                           "Receipt 2.MSG to 1:100/500\n"
                           "Moving \"C:\\NL\\MAIL\\HUB500.MSG\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                           body), dir.path().string()));
  EXPECT_EQ(read("NL/MSG/2.MSG"), notification({"HUB500.MSG received", 100, 500}, receipt_body("HUB500.MSG")));
  EXPECT_EQ(read("NL/BAD/HUB500.TXT"), hub500_in() + ";S in the upload directory\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.077", "NL/BAD/HUB500.TXT", "NL/MASTER/HUB500.077",
                                               "NL/MSG/1.MSG", "NL/MSG/2.MSG", "NL/NET.CTL",
                                               "NL/OUT/NODELIST.077"}));
}

// A table name with an extension names one file: it is opened as it is,
// even when the extension looks like an archive's, and filed under that
// name; other files of the sub-segment are left alone.
TEST_F(IntakeTree, ExplicitExtensionIsNeitherUnpackedNorApplied) {
  write("NL/UP/HUB500.A77", hub500_in());
  write("NL/UP/HUB500.077", hub_line_in(501));
  write("NL/UPD/HUB500.A77", "an older copy\n");
  write("NL/MASTER/HUB500.070", "last week\n");

  const auto result = run_net("HUB 500 hub500.a77\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, host_paths(processing_out("Processing Hub       500 -- file C:\\NL\\UP\\HUB500.A77\n"
                                       "Receipt 1.MSG to 1:100/500\n"
                                       "Moving \"C:\\NL\\UP\\HUB500.A77\" to \"C:\\NL\\MASTER\\HUB500.A77\"\n",
                                       body), dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  EXPECT_EQ(read("NL/MASTER/HUB500.A77"), hub500_in());
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.070", "NL/MASTER/HUB500.A77", "NL/MSG/1.MSG",
                                               "NL/NET.CTL", "NL/OUT/NODELIST.077", "NL/UP/HUB500.077"}));
}

}  // namespace
}  // namespace vx::e2e
