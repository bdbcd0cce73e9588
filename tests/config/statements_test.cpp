// Statements that are accepted: what each one stores, the abbreviations, the
// comments and the reading of long lines.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/run_config.h"
#include "control_fixture.h"
#include "core/text_lines.h"

namespace vx::test {
namespace {

// One row of the table below: statements that must be accepted and a look at what they stored.
// Unlike a plain expected value, the check can read whichever fields the statement touches.
struct ValueCase {
  // Used as the last part of the test's name, so it must be unique in the table and free of blanks
  // and punctuation.
  const char* name;
  // May be empty, as in the row that looks at the defaults left by the usable configuration alone.
  std::string statements;  // follow a usable configuration
  // Gets the configuration as const, so a row can look at the settings but not alter them. Its
  // EXPECT macros report into the running test.
  std::function<void(const RunConfig&)> check;
};

class StatementValueTest : public ControlFileTest,
                           public ::testing::WithParamInterface<ValueCase> {};

TEST_P(StatementValueTest, StoresTheSetting) {
  // The statements are read before the check runs, because cfg() holds their result only
  // afterwards. Acceptance is tested here once, so the rows need not repeat it.
  accepted(base() + GetParam().statements);
  GetParam().check(cfg());
}

INSTANTIATE_TEST_SUITE_P(
    Statements, StatementValueTest,
    ::testing::Values(
        ValueCase{"ThresholdOneNumber", "THRESHOLD 10000\n",
                  [](const RunConfig& c) {
                    EXPECT_EQ(c.archive_threshold, 10000u);
                    EXPECT_EQ(c.diff_threshold, 16666u);
                  }},
        ValueCase{"ThresholdTwoNumbers", "THRESHOLD 20000 20000\n",
                  [](const RunConfig& c) {
                    EXPECT_EQ(c.archive_threshold, 20000u);
                    EXPECT_EQ(c.diff_threshold, 20000u);
                  }},
        ValueCase{"ThresholdFiveThirdsIn32Bits", "THRESHOLD 4294967295\n",
                  [](const RunConfig& c) {
                    EXPECT_EQ(c.archive_threshold, 4294967295u);
                    EXPECT_EQ(c.diff_threshold, 4294967291u / 3u);  // 5 x wraps first
                  }},
        ValueCase{"PublishSaturday", "PUBLISH SAT\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.publish_day, WeekDay::Saturday); }},
        ValueCase{"PublishFriday", "publish fri\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.publish_day, WeekDay::Friday); }},
        ValueCase{"PrivateHostEmptiesPvt", "PRIVATE HOST\n",
                  [](const RunConfig& c) {
                    EXPECT_EQ(c.private_level, 3);
                    EXPECT_EQ(c.kind_names[7], "");
                  }},
        ValueCase{"PrivateOkKeepsPvt", "PRIVATE ok\n",
                  [](const RunConfig& c) {
                    EXPECT_EQ(c.private_level, 0);
                    EXPECT_EQ(c.kind_names[7], "Pvt");
                  }},
        ValueCase{"PointsHide", "POINTS h\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.points_policy, PointsPolicy::Hide); }},
        ValueCase{"MergeAlone", "MERGE\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.merge_list, "NODELIST"); }},
        ValueCase{"MergeKeepsCase", "MERGE Zone2\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.merge_list, "Zone2"); }},
        ValueCase{"NameCutTo15", "NAME Fidelitynet-Europe\n",
                  [](const RunConfig& c) {
                    EXPECT_EQ(c.net_name, "Fidelitynet-Eur");
                    EXPECT_EQ(c.kind_name(0), "Fidelitynet-Eur");
                  }},
        ValueCase{"ArcSecondCharacter", "ARC 6\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.archive_switch, "A6"); }},
        ValueCase{"MinphoneDigit", "MINPHONE 4\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.min_phone_parts, 4); }},
        ValueCase{"CleanupSets", "CLEANUP\n", [](const RunConfig& c) { EXPECT_EQ(c.cleanup, 1); }},
        ValueCase{"BaudRatesReplaced", "BAUDRATE ,2400,,9600,\n",
                  [](const RunConfig& c) {
                    EXPECT_STREQ(c.baud_rate_table[0].keyword, "2400");
                    EXPECT_STREQ(c.baud_rate_table[1].keyword, "9600");
                    EXPECT_EQ(c.baud_rate_table[2].keyword, nullptr);
                    EXPECT_EQ(c.baud_rate_table[2].value, 1);
                  }},
        ValueCase{"BaudRateListOf67Fits",
                  "BAUDRATE 300,1200,2400,4800,9600,14400,19200,28800,38400,57600,76800,1152000\n",
                  [](const RunConfig& c) {
                    EXPECT_STREQ(c.baud_rate_table[11].keyword, "1152000");
                    EXPECT_EQ(c.baud_rate_table[12].keyword, nullptr);
                  }},
        ValueCase{"AsWrittenTexts",
                  "BATCHFILE c:/nl/after.bat\nCALLEDBATCHFILE Upd.bat\nCOMMENTS stdout\n",
                  [](const RunConfig& c) {
                    EXPECT_EQ(c.batch_file, "c:/nl/after.bat");
                    EXPECT_EQ(c.called_batch_file, "Upd.bat");
                    EXPECT_EQ(c.comments_file, "stdout");
                  }},
        ValueCase{"FileNamesNormalised",
                  "COPYRIGHT cpy.txt\nPROLOG pro.txt\nEPILOG epi.txt\nOUTDIFF nodediff\n",
                  [](const RunConfig& c) {
                    EXPECT_EQ(c.copyright_file, "CPY.TXT");
                    EXPECT_EQ(c.prolog_file, "PRO.TXT");
                    EXPECT_EQ(c.epilog_file, "EPI.TXT");
                    EXPECT_EQ(c.outdiff_name, "NODEDIFF");
                  }},
        ValueCase{"MakeHubWithInputFile", "MAKE hub 0500 Hub500.Txt\n",
                  [](const RunConfig& c) {
                    EXPECT_EQ(c.make_kind, 4);
                    EXPECT_EQ(c.make_number, 500);
                    EXPECT_EQ(c.master_input_file, "Hub500.Txt");
                  }},
        ValueCase{"NetAddress", "NETADRESS 2:250/10\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.own_address, (NetAddress{2, 250, 10})); }},
        // Abbreviations of the statement words.
        ValueCase{"OutSelectsOutdiff", "out nodediff\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.outdiff_name, "NODEDIFF"); }},
        ValueCase{"NetaddressSelectsNetadress", "netaddress 2:5/0\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.own_address, (NetAddress{2, 5, 0})); }},
        ValueCase{"DefaultsKeepPhonesAndFlagsAsBefore", "",
                  [](const RunConfig& c) {
                    EXPECT_FALSE(c.unpublished_any);
                    EXPECT_FALSE(c.check_flags);
                  }},
        ValueCase{"UnpublishedAny", "UNPUBLISHED any\n",
                  [](const RunConfig& c) { EXPECT_TRUE(c.unpublished_any); }},
        ValueCase{"UnpublishedPvtAfterAny", "UNPUB ANY\nUNPUBLISHED PVT\n",
                  [](const RunConfig& c) { EXPECT_FALSE(c.unpublished_any); }},
        ValueCase{"FlagsCheck", "FLAGS check\n",
                  [](const RunConfig& c) { EXPECT_TRUE(c.check_flags); }},
        ValueCase{"FlagsAnyAfterCheck", "FL CHECK\nFLAGS any\n",
                  [](const RunConfig& c) { EXPECT_FALSE(c.check_flags); }},
        ValueCase{"CommentsAndEmptyLines", "; MERGE first\n\n   \t\nMERGE second ; not a word\n",
                  [](const RunConfig& c) { EXPECT_EQ(c.merge_list, "second"); }}),
    [](const ::testing::TestParamInfo<ValueCase>& case_info) { return std::string(case_info.param.name); });

// Directory statements, some abbreviated (outp, ma, upl, bad, mes).
TEST_F(ControlFileTest, DirectoriesResolvedAndCommentCut) {
  // The configuration is written out here instead of using base(), so that the comment can stand
  // behind the MASTER path and OUTPATH can be abbreviated.
  accepted("MAKE NETWORK 100 NET100.TXT\nOUTFILE NODELIST\n"
           "MASTER " + master() + " ; our own data\n"
           "outp " + output() + "\nma " + dir_.program("mail") + "\nUPDATE " +
           dir_.program("upd") + "\nupl " + dir_.program("in") + "\nbad " + dir_.program("in") +
           "\nmes " + messages() + "\n");
  // Equality shows that the comment is cut together with the blank in front of it; a blank left
  // behind would become part of the path.
  EXPECT_EQ(cfg().master_dir, master());
  EXPECT_EQ(cfg().output_dir, output());
  EXPECT_EQ(cfg().mailfiles_dir, dir_.program("mail"));
  EXPECT_EQ(cfg().update_dir, dir_.program("upd"));
  // UPLOADS and BADFILES name the same directory here, and the configuration is accepted all the
  // same.
  EXPECT_EQ(cfg().uploads_dir, dir_.program("in"));
  EXPECT_EQ(cfg().badfiles_dir, dir_.program("in"));
  EXPECT_EQ(cfg().messages_dir, messages());
}

TEST_F(ControlFileTest, DirectoryGivenWithSlashesAndLowerCase) {
  std::string host_form = dir_.host("master");  // "/tmp/vorlix-test-.../master"
  // The path is given a drive letter and keeps its slashes and lower case. It must be stored in
  // the same form as master(), so that later comparisons do not depend on how the path was typed.
  accepted("MAKE NETWORK 100 NET100.TXT\nOUTFILE NODELIST\nOUTPATH " + output() + "\nMASTER c:" +
           host_form + "\n");
  EXPECT_EQ(cfg().master_dir, master());
}

// Lines are read whole: a long comment that ends in a statement word stays
// a comment, and a statement line of 1,024 characters is taken.
TEST_F(ControlFileTest, LongLinesAreReadWhole) {
  // The 600 characters are 2 for the semicolon and blank, 588 fillers and 10 for the tail.
  const std::string comment = "; " + std::string(588, 'c') + " FLAGS ANY";  // 600 characters
  ASSERT_EQ(comment.size(), 600u);
  // MERGE and its blank take 6 characters, so the line comes to exactly the limit.
  const std::string merge = "MERGE " + std::string(kControlLineMax - 6, 'x');
  // FLAGS CHECK goes first so that the comment's tail, if it were taken for a statement, would
  // visibly turn the setting off again.
  accepted(base() + "FLAGS CHECK\n" + comment + "\n" + merge + "\nCLEANUP\n");
  EXPECT_TRUE(cfg().check_flags);
  EXPECT_EQ(cfg().merge_list, std::string(kControlLineMax - 6, 'x'));
  // CLEANUP follows the longest line, so its effect shows that reading went on at the start of the
  // next line.
  EXPECT_EQ(cfg().cleanup, 1);
}

// A line of 1,025 characters is an error naming its line; nothing of it is
// taken, and the lines after it are read on.
TEST_F(ControlFileTest, LineLongerThanTheLimitIsAnErrorNamingItsLine) {
  // The label is set before reading because it becomes the prefix of the messages. Tests that
  // leave it alone expect messages without a prefix.
  run_.st.control_label = "region93.ctl";
  // 2 + 1013 + 10 = 1025 characters, one over the limit. Being a comment does not exempt the line.
  const std::string comment = "; " + std::string(kControlLineMax - 11, 'c') + " FLAGS ANY";
  ASSERT_EQ(comment.size(), kControlLineMax + 1);
  const std::string text = refused(base() + "FLAGS CHECK\n" + comment + "\nARC 7\n");
  EXPECT_EQ(text, "region93.ctl:6: ; " + std::string(58, 'c') +
                      "...\n -- Line longer than 1024 characters\n"
                      "region93.ctl:7: ARC 7\n -- Bad ARC parameter -- 7\n");
  EXPECT_TRUE(cfg().check_flags);
}

// Every statement error begins with the control file's name and the line.
TEST_F(ControlFileTest, StatementErrorsBeginWithFileAndLine) {
  run_.st.control_label = "../nl/Net.ctl";
  const std::string text =
      refused("; ExampleNet\n\n" + base() + "MINPHONE 0\nOUTDIFF d.x\nTHRESHOLD 9 1 \nbogus\n");
  // The prefix stands once per fault, and the second line of a message goes without it. The blank
  // typed after THRESHOLD 9 1 is missing from the echoed line.
  EXPECT_EQ(text,
            "../nl/Net.ctl:7: MINPHONE argument \"0\" not in range 1 to 9\n"
            "../nl/Net.ctl:8: OUTDIFF must contain a generic file name\n"
            "../nl/Net.ctl:9: THRESHOLD 9 1\n"
            " -- Archive threshold must not be greater than Diff threshold\n"
            "../nl/Net.ctl:10: bogus\n  -- Unknown keyword -- \"BOGUS\"\n");
}

// A byte-order mark in front of the control file is no part of its first
// statement; one anywhere else is.
TEST_F(ControlFileTest, ByteOrderMarkAtTheStartIsSkipped) {
  accepted(std::string(kByteOrderMark) + base() + "CLEANUP\n");
  EXPECT_EQ(cfg().make_kind, 3);
  EXPECT_EQ(cfg().cleanup, 1);
  // In mid-file the mark sticks to CLEANUP and makes an unknown word of it. A search for part of
  // the message is enough, as its full text would contain the mark's bytes.
  EXPECT_NE(refused(base() + kByteOrderMark + "CLEANUP\n").find("Unknown keyword"), std::string::npos);
}

TEST_F(ControlFileTest, DataEndsTheStatementsBeforeItsLines) {
  EXPECT_EQ(read("MAKE NETWORK 100\nOUTFILE NODELIST\nMASTER " + master() + "\nOUTPATH " +
                 output() + "\nData\nHost,100,Net,Loc,Op,1-2-3,2400\n"),
            ControlEnd::kData);
  EXPECT_EQ(err(), "");
  char line[80];
  ASSERT_TRUE(control_->gets(line, sizeof line));
  EXPECT_STREQ(line, "Host,100,Net,Loc,Op,1-2-3,2400\n");
}

TEST_F(ControlFileTest, FilesEndsTheStatements) {
  accepted(base() + "F\nHUB 500 HUB500\n", ControlEnd::kFiles);
  char line[80];
  ASSERT_TRUE(control_->gets(line, sizeof line));
  EXPECT_STREQ(line, "HUB 500 HUB500\n");
}

// PROCESS compares with the week day of the moment the file is read: here
// Wednesday 15 March 2000, noon.
class ProcessDayTest : public ControlFileTest {
 protected:
  // Runs once before the first test of the suite, so the fixed time is in place before a fixture
  // object is built. The former value is kept, since the environment belongs to the whole process.
  static void SetUpTestSuite() {
    if (const char* old = std::getenv("VORLIX_NOW")) saved_now_ = old;
    ::setenv("VORLIX_NOW", "953121600", 1);
  }
  // An empty saved text stands for a variable that was not set, so it is removed again rather than
  // set to nothing.
  static void TearDownTestSuite() {
    if (saved_now_.empty())
      ::unsetenv("VORLIX_NOW");
    else
      ::setenv("VORLIX_NOW", saved_now_.c_str(), 1);
  }
  // Static because the suite-wide functions run without a fixture object; inline lets it be
  // defined inside the class.
  static inline std::string saved_now_;
};

TEST_F(ProcessDayTest, TodayKeepsTheRun) {
  ASSERT_EQ(env_->local_time(env_->now()).wday, 3);
  accepted(base() + "PROCESS wed\n");
  EXPECT_EQ(cfg().process_mode, ProcessMode::Normal);
}

TEST_F(ProcessDayTest, OtherDayMakesACheckingRun) {
  accepted(base() + "PROCESS THURSDAY\n");
  EXPECT_EQ(cfg().process_mode, ProcessMode::Checking);
}

TEST_F(ProcessDayTest, TwoDaysMakeNoListOnEither) {
  accepted(base() + "PROCESS WEDNESDAY\nPROCESS FRIDAY\n");
  EXPECT_EQ(cfg().process_mode, ProcessMode::Checking);
  cfg().process_mode = ProcessMode::Normal;
  accepted(base() + "PROCESS FRIDAY\nPROCESS WEDNESDAY\n");
  EXPECT_EQ(cfg().process_mode, ProcessMode::Checking);
}

TEST_F(ProcessDayTest, ForcedRunStaysForced) {
  cfg().process_mode = ProcessMode::Forced;  // the PROCESS switch
  accepted(base() + "PROCESS MON\n");
  EXPECT_EQ(cfg().process_mode, ProcessMode::ForcedOnAnotherDay);
  accepted(base() + "PROCESS TUE\nPROCESS MON\n");
  EXPECT_EQ(cfg().process_mode, ProcessMode::ForcedOnAnotherDay) << "two other days still make the list";
}

// NOTIFY, SEND and SUBMIT accumulate their groups in message_flags.
struct FlagCase {
  const char* name;
  const char* statements;
  // The complete value is compared, so a bit set in a group the statements do not name fails the
  // row too.
  int flags;
};

class MessageFlagTest : public ControlFileTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(MessageFlagTest, SetsTheGroups) {
  // Starts from message_base() rather than base(), since these statements need more of the
  // configuration than the others.
  accepted(message_base() + GetParam().statements);
  EXPECT_EQ(cfg().message_flags, GetParam().flags);
}

// From the lowest hex digit up the groups are receipt, errors, submission and self. Within the
// first three, 1 turns the group on, 2 is CRASH, 4 HOLD and 8 INTL, so SEND with HOLD INTL gives 1
// + 4 + 8 = D in the third digit. RECEIPT copies its digit to errors if that is still empty, hence
// 0x033, but leaves an earlier ERRORS alone, hence 0x013. A later ERRORS HOLD adds 4 to the copied
// 1, hence 0x051.
INSTANTIATE_TEST_SUITE_P(
    Statements, MessageFlagTest,
    ::testing::Values(
        FlagCase{"ReceiptBringsErrors", "NOTIFY RECEIPT CRASH\n", 0x033},
        FlagCase{"ReceiptAfterErrors", "NOTIFY ERRORS\nNOTIFY RECEIPT CRASH\n", 0x013},
        FlagCase{"ErrorsAfterReceipt", "NOTIFY RECEIPT\nnotify err hold\n", 0x051},
        FlagCase{"AllWithEveryFlag", "NOTIFY ALL CRASH HOLD INTL\n", 0x0FF},
        FlagCase{"SelfIgnoresFlags", "NOTIFY SELF CRASH HOLD\n", 0x1000},
        FlagCase{"SendHoldIntl", "SEND 2:250/0 HOLD INTL\n", 0xD00},
        FlagCase{"SubmitCrash", "SUBMIT 1:1/0 c\n", 0x300},
        FlagCase{"SendAndNotifyAccumulate", "SEND 250/0\nNOTIFY S\nNOTIFY A\n", 0x1111}),
    [](const ::testing::TestParamInfo<FlagCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(ControlFileTest, SendReplacesSubmitAddress) {
  // While the flags of repeated statements add up, there is room for one address, and the last
  // SEND sets it.
  accepted(message_base() + "SEND 3:3/3\nSEND 2:250/0 HOLD INTL\n");
  EXPECT_EQ(cfg().submit_address, (NetAddress{2, 250, 0}));
}

}  // namespace
}  // namespace vx::test
