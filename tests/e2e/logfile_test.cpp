// LOGFILE: the console lines of every run appended to a file, each with the
// local time in front, and a last line with the exit status; the console
// itself stays as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace vx::e2e {
namespace {

const char* const kLoggedNextWeek = "953726400";  // Wednesday 22 March 2000 12:00:00 UTC

const std::string kLogfileStatements = "MAKE NETWORK 100\nMASTER MASTER\nOUTPATH OUT\nOUTFILE NODELIST\n";
const std::string kData =
    "DATA\nHost,100,Net_100,Somewhere,Op,1-234-567-890,9600\n,1,One,Here,Op,1-234-567-891,2400\n";

// The lines of a console text, each with the stamp in front.
std::string stamped(const std::string& stamp, const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    out += stamp + text.substr(at, nl - at) + "\n";
    at = nl + 1;
  }
  return out;
}

class LogFile : public Tree {};

TEST_F(LogFile, TwoWeeklyRunsAppendTheirLinesAndStatus) {
  write("NL/NET.CTL", kLogfileStatements + "LOGFILE logs/vorlix.log\n" + kData);
  write("NL/PLAIN.CTL", kLogfileStatements + kData);
  dir.mkdir("NL/logs");

  const auto week1 = run({"NET.CTL"});
  ASSERT_EQ(week1.status, 0) << week1.out << week1.err;
  // Next week a checking run: no list is made, status 3.
  const auto week2 = run({"NET.CTL", "/T"}, kLoggedNextWeek);
  ASSERT_EQ(week2.status, 3) << week2.out << week2.err;

  // Only the banner went to standard error, so the log has it first; the
  // summary block stands before the CRC line there as on the console.
  const auto as_printed = [](const test::ProcessResult& r) {
    std::string out = r.out;
    out.insert(out.find("\nCRC = "), "\n" + r.summary);
    return out;
  };
  EXPECT_EQ(read("NL/logs/vorlix.log"),
            stamped("2000-03-15 12:00:00 ", week1.err + as_printed(week1) + "Exit status 0\n") +
                stamped("2000-03-22 12:00:00 ", week2.err + as_printed(week2) + "Exit status 3\n"));
  EXPECT_NE(read("NL/logs/vorlix.log").find("2000-03-15 12:00:00 Entries in the list: "), std::string::npos);
  EXPECT_EQ(week1.out.substr(0, 17), "Begin processing ");

  // The console is the same as without the log (the same run again, on an
  // empty output directory).
  std::filesystem::remove_all(dir.path() / "NL/OUT");
  dir.mkdir("NL/OUT");
  const auto plain = run({"PLAIN.CTL"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, week1.out);
  EXPECT_EQ(plain.summary, week1.summary);
  EXPECT_EQ(plain.err, week1.err);
}

TEST_F(LogFile, LinesBeforeTheStatementAndTheAbortAreLogged) {
  // Errors in the statements before and after LOGFILE: the run ends with 255,
  // and the log has every line of it.
  write("NL/NET.CTL", "MINPHONE 12\nLOGFILE vorlix.log\nPUBLISH NEVERDAY\n" + kLogfileStatements + kData);
  const auto r = run({"NET.CTL"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(after_banner(r.err),
            "NET.CTL:1: MINPHONE argument \"12\" not in range 1 to 9\n"
            "NET.CTL:3: PUBLISH NEVERDAY\n -- Invalid day of week \"NEVERDAY\"\n"
            "ABORT -- Errors in configuration file\n");
  EXPECT_EQ(read("NL/vorlix.log"), stamped("2000-03-15 12:00:00 ", r.err + "Exit status 255\n"));
}

TEST_F(LogFile, ALogThatCannotBeOpenedIsAControlFileError) {
  write("NL/NET.CTL", kLogfileStatements + "LOGFILE nosuchdir/vorlix.log\n" + kData);
  const auto r = run({"NET.CTL"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(after_banner(r.err),
            "NET.CTL:5: LOGFILE nosuchdir/vorlix.log\n"
            " -- Unable to open the log file \"" + dir.host("NL/nosuchdir/vorlix.log") + "\" for appending\n"
            "ABORT -- Errors in configuration file\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(dir.exists("NL/nosuchdir"));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/NET.CTL"}));
}

}  // namespace
}  // namespace vx::e2e
