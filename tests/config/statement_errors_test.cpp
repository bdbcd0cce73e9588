// Faulty statements: each is listed with its message, and the run ends after
// the whole control file (up to an unknown keyword) has been read.
#include <filesystem>
#include <string>

#include "control_fixture.h"

namespace vx::test {
namespace {

// One row of the table below: text appended to base() and the messages it must give. The rows
// share one test body, so a new fault needs a new row and no new code.
struct ErrorCase {
  // Becomes the last part of the test's name through the lambda that closes the table. googletest
  // wants it unique within the table and made of letters, digits and underscores.
  const char* name;
  // A std::string and not a plain pointer, because some rows are put together at run time, from
  // kLongRates for instance. Each statement ends with its own newline.
  std::string statements;  // follow a usable configuration
  // Compared for equality, so blanks, line breaks, the order of messages and the absence of
  // further ones all count. Unknown keywords have two blanks before the dashes, the other dashed
  // messages one.
  std::string expected;    // the whole of stderr
};

// The control file fixture already brings the googletest base class, so only the parameter
// interface is added here; TEST_P needs both.
class StatementErrorTest : public ControlFileTest,
                           public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(StatementErrorTest, ListsTheFaultAndEndsTheRun) {
  // The usable configuration goes first, so that the messages come from the row's own statements
  // and not from something the configuration lacks.
  EXPECT_EQ(refused(base() + GetParam().statements), GetParam().expected);
}

// It holds twelve rates, a number the table accepts, and nothing but digits and commas. The length
// is therefore the one reason left for refusing it; BaudRateThirteenRates covers the count.
const std::string kLongRates =  // 68 characters: one more than the rate text holds
    "300,1200,2400,4800,9600,14400,19200,28800,38400,57600,76800,11520000";

// Some rows rest on an order of checks. In UnknownKeywordStopsReading, ARC 7 is listed, bogus ends
// the reading, and ARC 8 and MINPHONE 0 are never reported. An OUTDIFF name with both extension
// and directory gives two messages. Of several bad NOTIFY flags the last is named, and a bad SEND
// address leaves the bad flag unmentioned. The line is echoed as typed, while a refused word
// mostly appears in upper case; MAKE numbers, MAKE input files and rate lists keep their spelling.
INSTANTIATE_TEST_SUITE_P(
    Statements, StatementErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownKeyword", "FROBNICATE x\n",
                  "FROBNICATE x\n  -- Unknown keyword -- \"FROBNICATE\"\n"},
        ErrorCase{"UnknownKeywordStopsReading", "ARC 7\nbogus 1\nARC 8\nMINPHONE 0\n",
                  "ARC 7\n -- Bad ARC parameter -- 7\n"
                  "bogus 1\n  -- Unknown keyword -- \"BOGUS\"\n"},
        ErrorCase{"DataAcceptsLeadingPartsOnly", "DATAX\n",
                  "DATAX\n  -- Unknown keyword -- \"DATAX\"\n"},
        ErrorCase{"FilesAcceptsLeadingPartsOnly", "files2\n",
                  "files2\n  -- Unknown keyword -- \"FILES2\"\n"},
        ErrorCase{"TooFewParameters", "ARC\n", "ARC\n -- Too few parameters\n"},
        ErrorCase{"TooManyParameters", "OUTFILE A B\n", "OUTFILE A B\n -- Too many parameters\n"},
        ErrorCase{"TooManyAfterData", "DATA now\n", "DATA now\n -- Too many parameters\n"},
        ErrorCase{"AllFaultsListedInOrder", "ARC 7\nMINPHONE 0\nCLEANUP now\n",
                  "ARC 7\n -- Bad ARC parameter -- 7\n"
                  "MINPHONE argument \"0\" not in range 1 to 9\n"
                  "CLEANUP now\n -- Too many parameters\n"},
        ErrorCase{"LineShownWithoutComment", "ARC   55  ; archiver\n",
                  "ARC   55\n -- Bad ARC parameter -- 55\n"},
        ErrorCase{"InvalidPathShownOnTheHost", "Uploads no/such\n",
                  "Uploads no/such\n -- Invalid Path -- \"" +
                      (std::filesystem::current_path() / "no/such").string() + "\": does not exist\n"},
        ErrorCase{"FileNameWithDirectory", "COPYRIGHT sub/c.txt\n",
                  "COPYRIGHT sub/c.txt\n -- Invalid file name -- \"SUB\\C.TXT\"\n"},
        ErrorCase{"OutdiffWithExtension", "OUTDIFF nodediff.a\n",
                  "OUTDIFF must contain a generic file name\n"},
        ErrorCase{"OutdiffWithExtensionAndDirectory", "outdiff x/d.a\n",
                  "OUTDIFF must contain a generic file name\n"
                  "outdiff x/d.a\n -- Invalid file name -- \"X\\D.A\"\n"},
        ErrorCase{"MakeUnknownKind", "MAKE galaxy 12\n",
                  "MAKE galaxy 12\n -- Don't know how to make \"GALAXY\"\n"},
        ErrorCase{"MakeWithoutNumber", "MAKE NETWORK\n",
                  "MAKE NETWORK\n -- Invalid Network number -- \"None\"\n"},
        ErrorCase{"MakeZeroNumber", "MAKE zone 0\n",
                  "MAKE zone 0\n -- Invalid Zone number -- \"0\"\n"},
        ErrorCase{"MakeHubBadNumber", "MAKE HUB 5x\n",
                  "MAKE HUB 5x\n -- Invalid Hub number -- \"5x\"\n"},
        ErrorCase{"MakeCompositeWithNumber", "MAKE COMPOSITE 5\n",
                  "MAKE COMPOSITE 5\n -- To many parameters\n"},
        ErrorCase{"MakeInputFileWithPath", "MAKE NODE 5 a\\b.txt\n",
                  "MAKE NODE 5 a\\b.txt\n -- Invalid file name -- \"a\\b.txt\"\n"},
        ErrorCase{"ThresholdArchiveAboveDiff", "THRESHOLD 16666 10000\n",
                  "THRESHOLD 16666 10000\n"
                  " -- Archive threshold must not be greater than Diff threshold\n"},
        ErrorCase{"ThresholdThreeNumbers", "THRESHOLD 1 2 3\n",
                  "THRESHOLD 1 2 3\n -- Too many parameters\n"},
        ErrorCase{"ThresholdNotANumber", "THRESHOLD big\n",
                  "THRESHOLD big\n -- Invalid threshold number(s)\n"},
        ErrorCase{"ThresholdTrailingCharacter", "THRESHOLD 100 200x\n",
                  "THRESHOLD 100 200x\n -- Invalid threshold number(s)\n"},
        ErrorCase{"ThresholdOverflow", "THRESHOLD 99999999999999999999999\n",
                  "THRESHOLD 99999999999999999999999\n -- Invalid threshold number(s)\n"},
        ErrorCase{"BaudRateNotDigits", "BAUDRATE 2400,96k\n",
                  "BAUDRATE 2400,96k\n -- Bad baud rate table -- \"2400,96k\"\n"},
        ErrorCase{"BaudRateThirteenRates", "BAUDRATE 1,2,3,4,5,6,7,8,9,10,11,12,13\n",
                  "BAUDRATE 1,2,3,4,5,6,7,8,9,10,11,12,13\n"
                  " -- Bad baud rate table -- \"1,2,3,4,5,6,7,8,9,10,11,12,13\"\n"},
        ErrorCase{"BaudRateTooLong", "BAUDRATE " + kLongRates + "\n",
                  "BAUDRATE " + kLongRates + "\n -- Bad baud rate table -- \"" + kLongRates +
                      "\"\n"},
        ErrorCase{"MinphoneTwoDigits", "MINPHONE 10\n",
                  "MINPHONE argument \"10\" not in range 1 to 9\n"},
        ErrorCase{"BadAddress", "NETADRESS 2:0/5\n",
                  "NETADRESS 2:0/5\n -- Invalid network address -- \"2:0/5\"\n"},
        ErrorCase{"PointsUnknown", "POINTS maybe\n",
                  "POINTS maybe\n -- Invalid argument \"MAYBE\"\n"},
        ErrorCase{"UnpublishedUnknown", "UNPUBLISHED all\n",
                  "UNPUBLISHED all\n -- Invalid argument \"ALL\"\n"},
        ErrorCase{"UnpublishedTwoWords", "UNPUBLISHED ANY PVT\n",
                  "UNPUBLISHED ANY PVT\n -- Too many parameters\n"},
        ErrorCase{"FlagsUnknown", "FLAGS strict\n", "FLAGS strict\n -- Invalid argument \"STRICT\"\n"},
        ErrorCase{"FlagsWithoutWord", "FLAGS\n", "FLAGS\n -- Too few parameters\n"},
        ErrorCase{"PrivateUnknown", "PRIVATE x\n", "PRIVATE x\n -- Invalid argument \"X\"\n"},
        ErrorCase{"ProcessUnknownDay", "PROCESS someday\n",
                  "PROCESS someday\n -- Invalid day of week \"SOMEDAY\"\n"},
        ErrorCase{"PublishUnknownDay", "PUBLISH frx\n",
                  "PUBLISH frx\n -- Invalid day of week \"FRX\"\n"},
        ErrorCase{"NotifyUnknownKind", "NOTIFY everybody\n",
                  "NOTIFY everybody\n -- Bad SEND parameter -- \"EVERYBODY\"\n"},
        ErrorCase{"NotifyLastBadFlagShown", "NOTIFY ALL loud CRASH quiet\n",
                  "NOTIFY ALL loud CRASH quiet\n -- Bad message flag -- \"QUIET\"\n"},
        ErrorCase{"SendBadAddressHidesFlagMessage", "SEND 2:250 loud\n",
                  "SEND 2:250 loud\n -- Invalid network address -- \"2:250\"\n"}),
    [](const ::testing::TestParamInfo<ErrorCase>& case_info) { return std::string(case_info.param.name); });

// A faulty configuration reports nothing of the later checks.
TEST_F(ControlFileTest, StatementErrorsSuppressTheChecks) {
  // base() is left out on purpose: the text names no directories, and NOTIFY has no message
  // directory. Those gaps would bring messages of their own if the checks still ran after the ARC
  // fault, so the single message proves that they did not.
  EXPECT_EQ(refused("ARC 9\nNOTIFY ALL\n"), "ARC 9\n -- Bad ARC parameter -- 9\n");
}

// The table is replaced only by a rate list that fits its text.
TEST_F(ControlFileTest, TooLongBaudRateListLeavesTheTableAlone) {
  // One rate of 140 digits is valid in count and characters and fails by its length alone. The
  // returned message is dropped, since this test is about the table left behind.
  refused(base() + "BAUDRATE " + std::string(140, '1') + "\n");
  // The keywords are C strings, so their text is compared and not their addresses. Entries 0 and 4
  // are the first and last of the five rates in place before the statement.
  EXPECT_STREQ(cfg().baud_rate_table[0].keyword, "300");
  EXPECT_STREQ(cfg().baud_rate_table[4].keyword, "9600");
  // A null keyword ends the table. Finding it still at index 5 shows that the refused list neither
  // lengthened nor shortened the table.
  EXPECT_EQ(cfg().baud_rate_table[5].keyword, nullptr);
}

}  // namespace
}  // namespace vx::test
