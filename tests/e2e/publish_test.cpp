// Publishing a changed list through the real binary: the list, the
// difference file, the archives, the batch line and the submission message,
// byte for byte, and nothing else left in the output directory.
#include "e2e/publish_fixture.h"

namespace vx::publish_e2e {
namespace {

using Files = std::map<std::string, std::string>;

// Gives the name in drive form, as the control file and the console expectations use it. Expected
// console text is passed through e2e::host_paths with the tree's directory before it is compared;
// the batch file is compared without that step.
std::string out_path(const std::string& name) { return "C:\\OUT\\" + name; }

// The old file is fixed as NODELIST.070, so this fits runs where last week's issue is the one
// compared. The leading line feed follows the two that end kBegin, which leaves two blank lines in
// a row on the console.
std::string difference_line(const std::string& diff) {
  return "\nCreating difference file \"" + out_path(diff) + "\" from \"" + out_path("NODELIST.070") + "\" and \"" +
         out_path("NODELIST.077") + "\"\n";
}
// The archive name comes first and the file put into it second, the same order in which the
// archiver gets its arguments.
std::string archive_line(const std::string& archive, const std::string& file) {
  return "\nCreating archive \"" + out_path(archive) + "\" containing \"" + out_path(file) + "\"\n";
}
// The checksum covers the body without the header line and belongs to this_week_body(). A test
// that publishes other content must build its own CRC line, as the PublishSubmitted tests do.
std::string crc_line() { return "\nCRC = " + crc5(this_week_body()) + "\n\n"; }

std::string new_list() { return list_file(kHeader077, this_week_body()); }
std::string old_list() { return list_file(kHeader070, last_week_body()); }

// Merges both sets of names into one sorted list, because names_in() returns the directory sorted.
// A name present in both maps would appear twice here and make the comparison fail, so a case must
// put each file on one side.
std::vector<std::string> keys(const Files& plain, const std::map<std::string, Files>& archives) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : plain) names.push_back(name);
  for (const auto& [name, members] : archives) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// Works on a small hand-written pair of texts, so a mistake in apply_difference shows up here and
// not first as a puzzling failure of the tests that depend on it.
TEST(PublishFixture, DifferenceApplierRebuildsTheList) {
  // The applier used below, checked on the example of the difference format.
  const std::string old_text = "H\r\nX\r\nY\r\nZ\r\n\x1A";
  // Traced: the first H must equal the old first line. D1 drops the old H and A1 inserts H', C1
  // copies X, D1 drops Y, A1 inserts Q and C1 copies Z. The four old lines are used up exactly, as
  // the applier demands.
  const std::string diff = "H\r\nD1\r\nA1\r\nH'\r\nC1\r\nD1\r\nA1\r\nQ\r\nC1\r\n";
  const auto rebuilt = apply_difference(old_text, diff);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(*rebuilt, (std::vector<std::string>{"H'\n", "X\n", "Q\n", "Z\n"}));
  // G is compared with the reference line H before the first command is read, so nothing is
  // applied.
  EXPECT_FALSE(apply_difference("G\r\nX\r\n", diff)) << "wrong reference line";
  // C2 consumes H and X and leaves the position at 2 of 4, which the check after the last command
  // refuses.
  EXPECT_FALSE(apply_difference(old_text, "H\r\nC2\r\n")) << "old lines left over";
  // From position 0, five lines would run past the four that exist, and the applier refuses before
  // copying.
  EXPECT_FALSE(apply_difference(old_text, "H\r\nC5\r\n")) << "more lines than the old list has";
  // D4 uses up the old list correctly, so the refusal can come only from A2, which has the single
  // line x behind it.
  EXPECT_FALSE(apply_difference(old_text, "H\r\nD4\r\nA2\r\nx\r\n")) << "fewer inserted lines than announced";
}

// One row holds the complete expected outcome of a run, so an extra file or console line fails the
// test just as a missing one does.
struct ProductCase {
  const char* name;
  // Appended to the base statements by PublishTree::run; each statement needs its own line feed,
  // since the DATA stream follows directly.
  std::string statements;
  std::string console;  // between the "Begin processing" line and the "Sending" line
  // The path without extension when OUTDIFF asks for a difference file, otherwise the literal
  // no-diff, even if the threshold has produced a difference file of its own.
  std::string diff_word;  // third word of the batch line
  std::string sent;       // file attached to the submission
  // Last week's issue belongs in here too, because the names are compared with the whole
  // directory.
  Files plain;            // files in OUT besides the archives, with their bytes
  std::map<std::string, Files> archives;  // archives in OUT and their members
};

// The first THRESHOLD number decides on archiving the list, the second on sending a difference
// instead; a single number serves for both. The list must be larger than the number: with 100 and
// 100000 it is archived but not diffed, and at exactly its own size neither happens. OUTDIFF gets
// the list archived even without a threshold. Difference files are missing from the plain files
// because they are moved into their archives, while the list is added and stays.
std::vector<ProductCase> product_cases() {
  // Shared by the cases, since the bytes of the difference do not depend on whether it is called
  // NODELIST.D77 or NODEDIFF.077.
  const std::string diff = expected_difference();
  return {
      {"ListAboveDiffThresholdIsReplacedByItsDifferenceFile",
       "THRESHOLD 100\nSUBMIT 10/0\n",
       difference_line("NODELIST.D77") + archive_line("NODELIST.AD7", "NODELIST.D77"),
       "no-diff",
       "NODELIST.AD7",
       {{"NODELIST.070", old_list()}, {"NODELIST.077", new_list()}},
       {{"NODELIST.AD7", {{"NODELIST.D77", diff}}}}},
      {"OutdiffNamesTheDifferenceFileAndTheListIsArchived",
       "OUTDIFF NODEDIFF\nSUBMIT 10/0\n",
       difference_line("NODEDIFF.077") + archive_line("NODELIST.A77", "NODELIST.077") +
           archive_line("NODEDIFF.A77", "NODEDIFF.077"),
       "C:\\OUT\\NODEDIFF",
       "NODELIST.A77",
       {{"NODELIST.070", old_list()}, {"NODELIST.077", new_list()}},
       {{"NODELIST.A77", {{"NODELIST.077", new_list()}}}, {"NODEDIFF.A77", {{"NODEDIFF.077", diff}}}}},
      {"OutdiffAndAboveDiffThresholdMakeBothDifferenceFiles",
       "OUTDIFF NODEDIFF\nTHRESHOLD 100\nSUBMIT 10/0\n",
       difference_line("NODELIST.D77") + "Copying \"" + out_path("NODELIST.D77") + "\" to \"" +
           out_path("NODEDIFF.077") + "\"\n" + archive_line("NODELIST.AD7", "NODELIST.D77") +
           archive_line("NODEDIFF.A77", "NODEDIFF.077") + archive_line("NODELIST.A77", "NODELIST.077"),
       "C:\\OUT\\NODEDIFF",
       "NODELIST.AD7",
       {{"NODELIST.070", old_list()}, {"NODELIST.077", new_list()}},
       {{"NODELIST.AD7", {{"NODELIST.D77", diff}}},
        {"NODEDIFF.A77", {{"NODEDIFF.077", diff}}},
        {"NODELIST.A77", {{"NODELIST.077", new_list()}}}}},
      {"ListAboveArchiveThresholdIsArchivedWithoutDifference",
       "THRESHOLD 100 100000\nSUBMIT 10/0\n",
       archive_line("NODELIST.A77", "NODELIST.077"),
       "no-diff",
       "NODELIST.A77",
       {{"NODELIST.070", old_list()}, {"NODELIST.077", new_list()}},
       {{"NODELIST.A77", {{"NODELIST.077", new_list()}}}}},
      {"ListOfExactlyBothThresholdsIsNeitherArchivedNorDiffed",
       "THRESHOLD " + std::to_string(new_list().size()) + " " + std::to_string(new_list().size()) +
           "\nSUBMIT 10/0\n",
       "",
       "no-diff",
       "NODELIST.077",
       {{"NODELIST.070", old_list()}, {"NODELIST.077", new_list()}},
       {}},
      {"ListBelowArchiveThresholdIsSentItself",
       "SUBMIT 10/0\n",
       "",
       "no-diff",
       "NODELIST.077",
       {{"NODELIST.070", old_list()}, {"NODELIST.077", new_list()}},
       {}},
  };
}

class Products : public ::testing::TestWithParam<ProductCase> {};

// Runs one row and checks its traces from the outside in: console, output directory, batch line,
// message and finally the root of the drive.
TEST_P(Products, OutputDirectoryBatchLineAndSubmission) {
  const ProductCase& c = GetParam();
  PublishTree tree;
  const auto result = tree.run(c.statements);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err.find("ABORT"), std::string::npos) << result.err;

  // An exact comparison is possible because run() has already taken the summary block out of the
  // result. The order is part of the check: products first, then the message and the sending line,
  // and the CRC last.
  EXPECT_EQ(result.out, e2e::host_paths(kBegin + c.console + "File attach 1.MSG to 1:10/0\n\nSending \"" + out_path(c.sent) +
                                            "\" to 10/0\n" + crc_line(), tree.dir.path().string()));

  // The complete listing comes first, so a difference file left beside its archive is caught even
  // though no expected content mentions it.
  EXPECT_EQ(tree.out_names(), keys(c.plain, c.archives));
  for (const auto& [name, bytes] : c.plain) EXPECT_EQ(tree.out(name), bytes) << name;
  // Compares whole member maps, so an additional member in an archive fails as well as wrong
  // bytes.
  for (const auto& [name, members] : c.archives) EXPECT_EQ(tree.archive(name), members) << name;

  // The slash in tools/UPDNL.BAT has become a backslash and the list is named without its
  // extension. The digits spell the day numbers 077 and 070 one by one.
  EXPECT_EQ(tree.dir.read("NLBATCH.BAT"),
            "tools\\UPDNL.BAT C:\\OUT\\NODELIST " + c.diff_word + " 0 7 7 0 7 0\r\n");

  // Stops here if the message is missing or has another number, so the byte comparison below is
  // made on a file known to be there.
  ASSERT_EQ(tree.message_names(), std::vector<std::string>{"1.MSG"});
  EXPECT_EQ(tree.dir.read("MSG/1.MSG"), file_attach(tree.dir.host("OUT/" + c.sent), 10, 0, 0x0191));

  // Nothing besides the tree's own entries and the batch file may remain. There is no tools
  // directory either: the called batch file is only named in the line, and the run succeeds
  // without it.
  EXPECT_EQ(names_in(tree.dir.path()),
            (std::vector<std::string>{"MASTER", "MSG", "NET.CTL", "NLBATCH.BAT", "OUT"}));
}

// The case name becomes part of the test name, so it has to be unique in the suite and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Publish, Products, ::testing::ValuesIn(product_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Checks what a receiver gets out of the difference instead of its exact bytes, so it holds
// independently of the commands written down in expected_difference().
TEST(Publish, DifferenceFileRebuildsThisWeeksListFromLastWeeks) {
  PublishTree tree;
  const auto result = tree.run("OUTDIFF NODEDIFF\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const Files members = tree.archive("NODEDIFF.A77");
  // Needed before at(), which throws when the member is missing and would hide the plain failure
  // message.
  ASSERT_EQ(members.count("NODEDIFF.077"), 1u);
  const auto rebuilt = apply_difference(tree.out("NODELIST.070"), members.at("NODEDIFF.077"));
  ASSERT_TRUE(rebuilt) << members.at("NODEDIFF.077");
  // Both sides are compared as text lines, because the applier's result has no carriage returns
  // and no 0x1A.
  EXPECT_EQ(*rebuilt, text_lines(tree.out("NODELIST.077")));
}

// Puts a recording script in the archiver's place that passes the work on to the real one, so both
// the command lines and the resulting archives can be checked.
TEST(Publish, ArchiverReceivesTheCommandWordsAndHostPaths) {
  PublishTree tree;
  const std::string log = tree.dir.host("arc.log");
  // The script appends its arguments to the log as one line, drops the command word and calls the
  // real archiver with plain a or m. Thus M5 with an archive and a file becomes m with the same
  // two paths. A command word starting with another letter ends with status 9, so an unexpected
  // command cannot pass as success.
  const std::string recorder = tree.script(
      "record-arc", "printf '%s\\n' \"$*\" >> '" + log + "'\nw=$1\nshift\ncase $w in\n  A*) exec '" +
                        host_program("arc") + "' a \"$@\" ;;\n  M*) exec '" + host_program("arc") +
                        "' m \"$@\" ;;\nesac\nexit 9\n");
  // ARC 5 supplies the digit behind the command letter, and OUTDIFF together with a threshold
  // gives three archives in one run.
  const auto result = tree.run("ARC 5\nOUTDIFF NODEDIFF\nTHRESHOLD 100\nSUBMIT 10/0\n", recorder);
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string out = tree.dir.host("OUT") + "/";
  // Difference files are moved (M) and the list is added (A), which is why only the list remains
  // outside its archive. The log also fixes the order of the three calls.
  EXPECT_EQ(test::read_file(log), "M5 " + out + "NODELIST.AD7 " + out + "NODELIST.D77\n" +  //
                                      "M5 " + out + "NODEDIFF.A77 " + out + "NODEDIFF.077\n" +  //
                                      "A5 " + out + "NODELIST.A77 " + out + "NODELIST.077\n");
  EXPECT_EQ(tree.archive("NODELIST.AD7"), (Files{{"NODELIST.D77", expected_difference()}}));
  EXPECT_EQ(tree.archive("NODELIST.A77"), (Files{{"NODELIST.077", new_list()}}));
}

// Separates the address as the console shows it from the one in the message header, since the two
// differ between zones.
struct PublishAddressCase {
  const char* name;
  const char* statement;
  // Shown without the zone when it is the run's own, unlike full_address, which includes it.
  const char* sent_to;
  const char* full_address;
  // For another zone this is the gateway and not the final address: 2:20/0 sent from zone 1 goes
  // to net 1, node 2, and the real destination stands in the INTL line.
  int dest_net;
  int dest_node;
  unsigned attr;
  // Handed to file_attach as the message body, which adds the closing NUL; it must not be included
  // here.
  std::string intl;  // text after the header
};

class Submission : public ::testing::TestWithParam<PublishAddressCase> {};

// Without THRESHOLD or OUTDIFF the list itself is sent, so the cases differ only in address,
// attributes and INTL line.
TEST_P(Submission, MessageAndSendingLine) {
  const PublishAddressCase& c = GetParam();
  PublishTree tree;
  const auto result = tree.run(std::string(c.statement) + "\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            e2e::host_paths(kBegin + "File attach 1.MSG to " + c.full_address + "\n\nSending \"" + out_path("NODELIST.077") +
                                "\" to " + c.sent_to + "\n" + crc_line(), tree.dir.path().string()));
  ASSERT_EQ(tree.message_names(), std::vector<std::string>{"1.MSG"});
  EXPECT_EQ(tree.dir.read("MSG/1.MSG"),
            file_attach(tree.dir.host("OUT/NODELIST.077"), c.dest_net, c.dest_node, c.attr, c.intl));
}

INSTANTIATE_TEST_SUITE_P(
    Publish, Submission,
    ::testing::Values(PublishAddressCase{"OwnZoneWithoutZone", "SUBMIT 10/0", "10/0", "1:10/0", 10, 0, 0x0191, ""},
                      PublishAddressCase{"OwnZoneGivenWithHold", "SUBMIT 1:10/0 HOLD", "10/0", "1:10/0", 10, 0, 0x0391, ""},
                      PublishAddressCase{"OwnZoneForcedIntl", "SEND 10/0 INTL", "10/0", "1:10/0", 10, 0, 0x0191,
                                  "\x01INTL 1:10/0 1:100/0\r\n"},
                      PublishAddressCase{"OtherZoneViaGatewayWithCrash", "SUBMIT 2:20/0 CRASH", "2:20/0", "2:20/0", 1, 2, 0x0193,
                                  "\x01INTL 2:20/0 1:100/0\r\n"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The list is published, but it cannot be sent: the run says so and ends
// with 254, not as if it had been sent.
TEST(Publish, InterzoneSubmissionWithoutOwnZoneWarnsSendsNothingAndFails) {
  PublishTree tree;
  const std::string own = "NETADRESS 1:100/0\n";
  // If base_statements() no longer contained this exact line, find() would give npos and erase()
  // would throw, so the test cannot go on with the zone still set.
  tree.base.erase(tree.base.find(own), own.size());
  const auto result = tree.run("SUBMIT 2:20/0\n");
  ASSERT_EQ(result.status, 254) << result.out << result.err;
  // The output ends with the warning: neither a sending line nor the CRC line follows.
  EXPECT_EQ(result.out, kBegin + "\nWARNING -- Don't know your zone, can't send interzone message to 2:20/0\n\n");
  EXPECT_NE(result.err.find(e2e::host_paths("ABORT -- Issue \"" + out_path("NODELIST.077") + "\" not sent to 2:20/0\n",
                                            tree.dir.path().string())),
            std::string::npos)
      << result.err;
  EXPECT_EQ(tree.message_names(), std::vector<std::string>{});
  // The batch file is written although the sending fails, as the list itself has been published.
  EXPECT_EQ(tree.dir.read("NLBATCH.BAT"), "tools\\UPDNL.BAT C:\\OUT\\NODELIST no-diff 0 7 7 0 7 0\r\n");
}

// A path the subject of a file-attach message cannot hold, and no outbound
// to send it through: the list is published, but the run says the issue was
// not sent and ends with 254 (a scheduled job must not take it as sent).
TEST(Publish, AnAttachPathTooLongForTheSubjectFailsTheRun) {
  PublishTree tree;
  // The part below the temporary directory, with /NODELIST.077 added, already has 80 characters,
  // so the host path is over the limit however short the temporary directory's name is.
  const std::string deep = "OUT/weekly-list-of-the-net-as-published-every-friday-for-the-region";
  tree.dir.mkdir(deep);
  const std::string outpath = "OUTPATH OUT\n";
  tree.base.replace(tree.base.find(outpath), outpath.size(), "OUTPATH " + deep + "\n");
  // Guards the premise of the test: 71 characters and a NUL are what the 72-byte subject field
  // holds.
  ASSERT_GT(tree.dir.host(deep + "/NODELIST.077").size(), 71u);
  const auto result = tree.run("SUBMIT 10/0\n");
  ASSERT_EQ(result.status, 254) << result.out << result.err;
  EXPECT_NE(result.out.find("is too long for a file-attach message, not sent"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("NODELIST.077\" not sent to 1:10/0\n"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("Sending"), std::string::npos) << result.out;
  EXPECT_EQ(tree.message_names(), std::vector<std::string>{});
  EXPECT_EQ(tree.dir.read(deep + "/NODELIST.077"), list_file(kHeader077, this_week_body()));
}

// Through an outbound to another zone: the zone's directory is the
// outbound's own name as the host has it (and the mailer's configuration
// names it) plus the zone in three lower-case hex digits, whichever NAMES
// setting the run has.
TEST(PublishOutbound, AnotherZonesDirectoryUnderBothNamesSettings) {
  // Each setting gets a tree of its own, so the second run does not find the flow file or the list
  // of the first.
  for (const char* names : {"", "NAMES LOWER\n"}) {
    SCOPED_TRACE(names);
    PublishTree tree;
    // Made in lower case while the control file says FTN/OUTB, so the run has to find the existing
    // directory and build the zone's name from its spelling.
    tree.dir.mkdir("ftn/outb");
    const auto result = tree.run(std::string(names) + "SUBMIT 2:261/0\nOUTBOUND FTN/OUTB\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // The pointer is tested for a non-empty string: NAMES LOWER changes the spelling of the list,
    // whereas the outbound names below stay the same in both runs.
    const std::string list = *names ? "OUT/nodelist.077" : "OUT/NODELIST.077";
    // Zone 2 gives the extension 002. Net 261 is 0105 in hex and node 0 is 0000, hence
    // 01050000.flo. The file holds one host path ended by a bare line feed.
    EXPECT_EQ(tree.dir.read("ftn/outb.002/01050000.flo"), tree.dir.host(list) + "\n");
    // A second directory in another spelling, such as OUTB.002, would show up in this listing.
    EXPECT_EQ(names_in(tree.dir.path() / "ftn"), (std::vector<std::string>{"outb", "outb.002"}));
    EXPECT_EQ(names_in(tree.dir.path() / "ftn/outb.002"), std::vector<std::string>{"01050000.flo"});
    EXPECT_NE(result.out.find("Sending \"" + tree.dir.host(list) + "\" to 2:261/0\n"), std::string::npos)
        << result.out;
  }
}

// A flow file that cannot be written: the run says the issue was not sent
// and ends with 254.
TEST(PublishOutbound, AFlowFileThatCannotBeWrittenFailsTheRun) {
  PublishTree tree;
  tree.dir.mkdir("ftn/outb");
  // Net 10 is 000a in hex, and for the own zone the file belongs in the outbound without an
  // extension. A directory of that name stops the write even for a user whom permission bits would
  // not stop.
  tree.dir.mkdir("ftn/outb/000a0000.flo");  // a directory where the flow file belongs
  const auto result = tree.run("SUBMIT 10/0\nOUTBOUND FTN/OUTB\n");
  ASSERT_EQ(result.status, 254) << result.out << result.err;
  EXPECT_NE(result.err.find("000a0000.flo"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("issue \"" + tree.dir.host("OUT/NODELIST.077") + "\" not sent to 1:10/0\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.out.find("Sending"), std::string::npos) << result.out;
  // The obstacle is still the sole entry, so no flow file under another name was left behind.
  EXPECT_EQ(names_in(tree.dir.path() / "ftn/outb"), std::vector<std::string>{"000a0000.flo"});
}

// Publishing does not depend on a submission: the CRC line and the batch line are still produced.
TEST(Publish, WithoutSubmitNoMessageAndNoSendingLine) {
  PublishTree tree;
  const auto result = tree.run("");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, e2e::host_paths(kBegin + crc_line(), tree.dir.path().string()));
  EXPECT_EQ(tree.message_names(), std::vector<std::string>{});
  EXPECT_EQ(tree.dir.read("NLBATCH.BAT"), "tools\\UPDNL.BAT C:\\OUT\\NODELIST no-diff 0 7 7 0 7 0\r\n");
}

TEST(Publish, FirstIssueHasNoDifferenceFileAndTheListIsSent) {
  PublishTree tree;
  // Removes the issue that PublishTree's constructor has written, so there is nothing to compare
  // this week's list with.
  fs::remove(tree.dir.path() / "OUT" / "NODELIST.070");
  // Both OUTDIFF and the threshold ask for a difference here. With no old list neither can be
  // made, and the run falls back to the archived list and still ends with 0.
  const auto result = tree.run("OUTDIFF NODEDIFF\nTHRESHOLD 100\nSUBMIT 10/0\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, e2e::host_paths(kBegin + archive_line("NODELIST.A77", "NODELIST.077") +
                                            "File attach 1.MSG to 1:10/0\n\nSending \"" +
                                            out_path("NODELIST.A77") + "\" to 10/0\n" + crc_line(), tree.dir.path().string()));
  EXPECT_NE(result.err.find(e2e::host_paths("\nOld file \"" + out_path("NODELIST.070") + "\" does not exist, no difference file made\n", tree.dir.path().string())),
            std::string::npos)
      << result.err;
  EXPECT_EQ(tree.out_names(), (std::vector<std::string>{"NODELIST.077", "NODELIST.A77"}));
  EXPECT_EQ(tree.archive("NODELIST.A77"), (Files{{"NODELIST.077", new_list()}}));
  // The word is no-diff in spite of OUTDIFF, while the digits of day 070 are written although that
  // issue is gone.
  EXPECT_EQ(tree.dir.read("NLBATCH.BAT"), "tools\\UPDNL.BAT C:\\OUT\\NODELIST no-diff 0 7 7 0 7 0\r\n");
}

TEST(PublishBatchFile, EmptyCalledBatchFileLeavesALeadingBlank) {
  PublishTree tree;
  const std::string called = "CALLEDBATCHFILE tools/UPDNL.BAT\n";
  tree.base.erase(tree.base.find(called), called.size());
  const auto result = tree.run("OUTDIFF NODEDIFF\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // The separator is written even with no program in front of it, so the line starts with a blank.
  EXPECT_EQ(tree.dir.read("NLBATCH.BAT"), " C:\\OUT\\NODELIST C:\\OUT\\NODEDIFF 0 7 7 0 7 0\r\n");
}

TEST(PublishBatchFile, ABatchFileThatCannotBeMadeIsPassedOverSilently) {
  PublishTree tree;
  // The statement comes after the one in the base and replaces it: the listing below shows no
  // NLBATCH.BAT in the root either.
  const auto result = tree.run("BATCHFILE NOSUCHDIR/NLBATCH.BAT\nSUBMIT 10/0\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, e2e::host_paths(kBegin + "File attach 1.MSG to 1:10/0\n\nSending \"" + out_path("NODELIST.077") +
                                            "\" to 10/0\n" + crc_line(), tree.dir.path().string()));
  EXPECT_EQ(result.err.find("NLBATCH"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("ABORT"), std::string::npos) << result.err;
  EXPECT_EQ(names_in(tree.dir.path()), (std::vector<std::string>{"MASTER", "MSG", "NET.CTL", "OUT"}));
  EXPECT_EQ(tree.message_names(), std::vector<std::string>{"1.MSG"});
}

// Runs without own data: the list is made of the submitted segments alone.
class PublishSubmitted : public ::testing::Test {
 protected:
  // Replaces the DATA stream with a FILES table, so no own segment enters the list. GoogleTest
  // builds a new fixture object for each test, which keeps the two trees apart.
  PublishSubmitted() {
    tree.dir.mkdir("UP");
    tree.tail = "FILES\nHUB 500 HUB500\n";
  }
  PublishTree tree;
};

TEST_F(PublishSubmitted, NothingAcceptedMeansNoBatchFileAndNoSubmission) {
  const auto result = tree.run("UPLOADS UP\nOUTDIFF NODEDIFF\nSUBMIT 10/0\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, e2e::host_paths(kBegin + "No file found for Hub 500 file HUB500\n" + difference_line("NODEDIFF.077") +
                            archive_line("NODELIST.A77", "NODELIST.077") +
                            archive_line("NODEDIFF.A77", "NODEDIFF.077") + "\nCRC = " + crc5(kCopyright) +
                            "\n\n", tree.dir.path().string()));
  // The list changed all the same, so it is published in the output directory.
  const std::string list = list_file(kHeader077, kCopyright);
  EXPECT_EQ(tree.out_names(),
            (std::vector<std::string>{"NODEDIFF.A77", "NODELIST.070", "NODELIST.077", "NODELIST.A77"}));
  EXPECT_EQ(tree.out("NODELIST.077"), list);
  EXPECT_EQ(tree.archive("NODELIST.A77"), (Files{{"NODELIST.077", list}}));
  EXPECT_EQ(tree.archive("NODEDIFF.A77"),
            (Files{{"NODEDIFF.077", header_line(kHeader070, last_week_body()) + "D1\r\nA2\r\n" +
                                        header_line(kHeader077, kCopyright) + kCopyright + "D6\r\n"}}));
  EXPECT_FALSE(tree.dir.exists("NLBATCH.BAT"));
  EXPECT_EQ(tree.message_names(), std::vector<std::string>{});
}

TEST_F(PublishSubmitted, AcceptedUpdateIsPublishedAndSubmittedAfterItsReceipt) {
  // The lines have bare line feeds and no trailing comma; the published body below has carriage
  // returns and the comma added.
  tree.dir.write("UP/HUB500.077", "Hub,500,Hub_500,There,Op,1-234-567-500,9600\n,501,N,L,O,1-234-567-501,2400\n");
  const auto result = tree.run("UPLOADS UP\nOUTDIFF NODEDIFF\nSUBMIT 10/0\nNOTIFY RECEIPT\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string body =
      kCopyright + "Hub,500,Hub_500,There,Op,1-234-567-500,9600,\r\n,501,N,L,O,1-234-567-501,2400,\r\n";
  // Fixes the order of the steps: the receipt is written and the update moved to MASTER before the
  // difference and the archives are made, and the submission comes last.
  EXPECT_EQ(result.out, e2e::host_paths(kBegin + "Processing Hub       500 -- file C:\\UP\\HUB500.077\n" +
                            "Receipt 1.MSG to 1:100/500\n"
                            "Moving \"C:\\UP\\HUB500.077\" to \"C:\\MASTER\\HUB500.077\"\n" +
                            difference_line("NODEDIFF.077") + archive_line("NODELIST.A77", "NODELIST.077") +
                            archive_line("NODEDIFF.A77", "NODEDIFF.077") + "File attach 2.MSG to 1:10/0\n\nSending \"" +
                            out_path("NODELIST.A77") + "\" to 10/0\n" + "\nCRC = " + crc5(body) + "\n\n", tree.dir.path().string()));
  const std::string list = list_file(kHeader077, body);
  EXPECT_EQ(tree.out("NODELIST.077"), list);
  EXPECT_EQ(tree.archive("NODELIST.A77"), (Files{{"NODELIST.077", list}}));
  const Files diff = tree.archive("NODEDIFF.A77");
  ASSERT_EQ(diff.count("NODEDIFF.077"), 1u);
  const auto rebuilt = apply_difference(tree.out("NODELIST.070"), diff.at("NODEDIFF.077"));
  ASSERT_TRUE(rebuilt) << diff.at("NODEDIFF.077");
  EXPECT_EQ(*rebuilt, text_lines(list));
  EXPECT_EQ(tree.dir.read("NLBATCH.BAT"), "tools\\UPDNL.BAT C:\\OUT\\NODELIST C:\\OUT\\NODEDIFF 0 7 7 0 7 0\r\n");
  // The receipt to the hub took number 1; the submission follows it.
  ASSERT_EQ(tree.message_names(), (std::vector<std::string>{"1.MSG", "2.MSG"}));
  // The subject starts at byte 72, behind two name fields of 36 bytes. The text has 19 characters,
  // and the explicit length of 20 takes its closing NUL into the comparison.
  EXPECT_EQ(tree.dir.read("MSG/1.MSG").substr(72, 20), std::string("HUB500.077 received\0", 20));
  EXPECT_EQ(tree.dir.read("MSG/2.MSG"), file_attach(tree.dir.host("OUT/NODELIST.A77"), 10, 0, 0x0191));
}

struct FailingArchiver {
  const char* name;
  std::string body;  // script body; empty: a program that does not exist
};

class ArchiverFailure : public ::testing::TestWithParam<FailingArchiver> {};

// Uses three ways for the archiver to fail and expects the same result from each, including a
// program that cannot be started.
TEST_P(ArchiverFailure, EndsTheRunAfterTheCreatingLine) {
  PublishTree tree;
  // The missing program is a path inside the tree that is never created, so it cannot match
  // something installed on the host.
  const std::string program =
      GetParam().body.empty() ? tree.dir.host("no-such-arc") : tree.script("failing-arc", GetParam().body);
  const auto result = tree.run("OUTDIFF NODEDIFF\nSUBMIT 10/0\n", program);
  EXPECT_EQ(result.status, 253);
  // The output stops at the first archive line, with no second archive and no CRC. As the
  // comparison is exact, the word printed by the partly working script must not appear here.
  EXPECT_EQ(result.out, e2e::host_paths(kBegin + difference_line("NODEDIFF.077") + archive_line("NODELIST.A77", "NODELIST.077"), tree.dir.path().string()));
  const std::string abort_line =
      e2e::host_paths("ABORT -- Unable to create archive \"" + out_path("NODELIST.A77") + "\"\n", tree.dir.path().string());
  // The sizes are unsigned: with a shorter error text the subtraction below would wrap around and
  // substr() would throw.
  ASSERT_GE(result.err.size(), abort_line.size()) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - abort_line.size()), abort_line);
  // The list and the difference file stay; nothing was sent or announced.
  EXPECT_EQ(tree.out_names(), (std::vector<std::string>{"NODEDIFF.077", "NODELIST.070", "NODELIST.077"}));
  EXPECT_EQ(tree.out("NODELIST.077"), new_list());
  // The move of the difference file was never reached, so it is still there as a plain file.
  EXPECT_EQ(tree.out("NODEDIFF.077"), expected_difference());
  EXPECT_FALSE(tree.dir.exists("NLBATCH.BAT"));
  EXPECT_EQ(tree.message_names(), std::vector<std::string>{});
}

// Lets the add of the list succeed and the move of the difference fail, to show that the first
// archive is kept and not rolled back.
TEST(Publish, ArchiverFailingOnTheSecondArchiveLeavesTheFirst) {
  PublishTree tree;
  // The first argument is the command word. M ends with status 3; otherwise the real archiver is
  // called with the archive and the file from the second and third arguments.
  const std::string program = tree.script(
      "arc-without-move", "case $1 in\n  M*) exit 3 ;;\nesac\nexec '" + host_program("arc") + "' a \"$2\" \"$3\"\n");
  const auto result = tree.run("OUTDIFF NODEDIFF\nSUBMIT 10/0\n", program);
  EXPECT_EQ(result.status, 253);
  EXPECT_EQ(result.out, e2e::host_paths(kBegin + difference_line("NODEDIFF.077") + archive_line("NODELIST.A77", "NODELIST.077") +
                            archive_line("NODEDIFF.A77", "NODEDIFF.077"), tree.dir.path().string()));
  const std::string abort_line =
      e2e::host_paths("ABORT -- Unable to create archive \"" + out_path("NODEDIFF.A77") + "\"\n", tree.dir.path().string());
  ASSERT_GE(result.err.size(), abort_line.size()) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - abort_line.size()), abort_line);
  // NODEDIFF.077 remains because its move failed, and there is no NODEDIFF.A77.
  EXPECT_EQ(tree.out_names(),
            (std::vector<std::string>{"NODEDIFF.077", "NODELIST.070", "NODELIST.077", "NODELIST.A77"}));
  EXPECT_EQ(tree.archive("NODELIST.A77"), (Files{{"NODELIST.077", new_list()}}));
  EXPECT_FALSE(tree.dir.exists("NLBATCH.BAT"));
  EXPECT_EQ(tree.message_names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Publish, ArchiverFailure,
                         ::testing::Values(FailingArchiver{"StatusOne", "exit 1\n"},
                                           FailingArchiver{"StatusAfterPartialWork", "echo working\nexit 7\n"},
                                           FailingArchiver{"ProgramMissing", ""}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace vx::publish_e2e
