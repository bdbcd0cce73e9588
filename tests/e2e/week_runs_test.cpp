// The runs of one week as a coordinator makes them: a daily run from cron
// with PROCESS WEDNESDAY and PUBLISH FRIDAY, so Monday and Tuesday are
// checking runs, Wednesday makes issue 352, the coordinator reruns it after
// lunch, and Thursday checks again. The issue's page, read in a real headless
// browser, keeps the week's news through the rerun; the Thursday run leaves
// it as it was; each hub is told once of each upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/report_dom.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {

const char* const kWeekChromium = "/usr/bin/chromium";

// Monday 14 to Thursday 17 December 2026, UTC; the issue is Friday the
// 18th's, day number 352.
const char* const kMonday = "1797242400";          // 10:00
const char* const kTuesday = "1797328800";         // 10:00
const char* const kWednesday = "1797415200";       // 10:00
const char* const kWednesdayLater = "1797426000";  // 13:00
const char* const kThursday = "1797501600";        // 10:00

const std::string kWeekControl =
    "MAKE REGION 24 REGION24.TXT\n"
    "NAME TestNet\n"
    "NETADDRESS 2:24/0\n"
    "PROCESS WEDNESDAY\n"
    "PUBLISH FRIDAY\n"
    "MASTER MASTER\n"
    "UPLOADS UP\n"
    "BADFILES BAD\n"
    "OUTPATH OUT\n"
    "OUTFILE REGION24\n"
    "MESSAGES MSG\n"
    "NOTIFY ALL\n"
    "REPORT REPORT\n"
    "FILES\n"
    "NETWORK 2401 NET2401\n"
    "NETWORK 2402 NET2402\n"
    "NETWORK 2403 NET2403\n";

const std::string kWeekRegion = "Region,24,Region_24,Town,Rita_Reg,2-555-240-0000,9600,CM\n";

// Last week's copies of nets 2402 and 2403, as published.
const std::string kNet2402Issue345 =
    ";A Net 2402 for Friday, December 11, 2026 -- Day number 345 : 11111\r\n"
    "Host,2402,Beta_Net,Beta,Bo_Host,2-555-2402-0,9600,CM\r\n"
    ",1,Beta_One,Beta,Bo_One,2-555-2402-1,9600,XA\r\n\x1A";
const std::string kNet2403Issue345 = "Host,2403,Gamma_Net,Gamma,Gus_Host,2-555-2403-0,9600,CM\n";

const std::string kNet2401Monday =
    "Host,2401,Alpha_Net,Alpha,Al_Host,2-555-2401-0,9600,CM\n"
    ",1,Alpha_One,Alpha,Al_One,2-555-2401-1,9600,XA\n";
// Net 2402's difference file from issue 345: the right change, but its new
// header line states no CRC, so the rebuilt file cannot be verified.
const std::string kNet2402Diff =
    ";A Net 2402 for Friday, December 11, 2026 -- Day number 345 : 11111\r\n"
    "D1\r\nA1\r\n;A Net 2402 this week\r\nC2\r\nA1\r\n,2,Beta_Two,Beta,Bo_Two,2-555-2402-2,9600,XA\r\n";
const std::string kDiffReason =
    "Applied to NET2402.345, it rebuilds a file whose first line states no CRC to check";

// The stored message's subject and addressee ("SUBJECT to NET/NODE").
std::string week_message(const std::string& bytes) {
  const auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  const std::string subject = bytes.substr(72, 72).c_str();
  return subject + " to " + std::to_string(word(174)) + "/" + std::to_string(word(166));
}

class WeekRuns : public Tree {
 protected:
  WeekRuns() {
    for (const char* d : {"NL/UP", "NL/BAD", "NL/MSG", "NL/REPORT"}) dir.mkdir(d);
    write("NL/REGION.CTL", kWeekControl);
    write("NL/MASTER/REGION24.TXT", kWeekRegion);
    write("NL/MASTER/NET2402.345", kNet2402Issue345);
    write("NL/MASTER/NET2403.345", kNet2403Issue345);
  }

  test::ProcessResult day(const char* now) { return run({"REGION.CTL"}, now); }

  std::vector<std::string> messages() const {
    std::vector<std::string> told;
    for (int n = 1; std::filesystem::exists(dir.path() / ("NL/MSG/" + std::to_string(n) + ".MSG")); ++n)
      told.push_back(week_message(read("NL/MSG/" + std::to_string(n) + ".MSG")));
    return told;
  }

  std::string open_in_browser(const std::string& page) {
    const std::filesystem::path profile = dir.path() / "chromium-profile";
    const auto r = test::run_process(
        kWeekChromium,
        {"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run", "--user-data-dir=" + profile.string(),
         "--dump-dom", "file://" + dir.host("NL/REPORT/" + page)},
        dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
};

TEST_F(WeekRuns, CheckingRunsARerunAndTheIssuesPageKeepTheWeeksNews) {
  // Monday: net 2401's upload is checked, told of, and left where it lies.
  write("NL/UP/NET2401.TXT", kNet2401Monday);
  const auto monday = day(kMonday);
  ASSERT_EQ(monday.status, 3) << monday.out << monday.err;
  EXPECT_EQ(messages(), (std::vector<std::string>{"NET2401.TXT received to 2401/0"}));

  // Tuesday: the same file lies there; nobody is told again.
  const auto tuesday = day(kTuesday);
  ASSERT_EQ(tuesday.status, 3) << tuesday.out << tuesday.err;
  EXPECT_EQ(messages().size(), 1u);

  // Wednesday: net 2402's difference file comes in and is refused, saying
  // why; the issue is made with net 2401's file, which is not told of again.
  write("NL/UP/NET2402.D52", kNet2402Diff);
  // Net 2403's "upload" is a second name of a file elsewhere: passed over,
  // with a notice, in every run that finds it.
  write("elsewhere.txt", kNet2403Issue345);
  std::filesystem::create_hard_link(dir.path() / "elsewhere.txt", dir.path() / "NL/UP/NET2403.TXT");
  const auto wednesday = day(kWednesday);
  ASSERT_EQ(wednesday.status, 2) << wednesday.out << wednesday.err;
  EXPECT_NE(wednesday.out.find(".  " + kDiffReason + ".\n"), std::string::npos) << wednesday.out;
  EXPECT_EQ(messages(), (std::vector<std::string>{"NET2401.TXT received to 2401/0",
                                                  "NET2402.D52 received with errors to 2402/0"}));
  const std::string report2402 = read("NL/MSG/2.MSG");
  EXPECT_NE(report2402.find("Please submit your full update file.\r\n" + kDiffReason + ".\r\n"), std::string::npos);
  EXPECT_EQ(read("NL/MASTER/NET2401.352"), kNet2401Monday);

  // The rerun after lunch finds the week's files filed already.
  const auto rerun = day(kWednesdayLater);
  ASSERT_EQ(rerun.status, 0) << rerun.out << rerun.err;
  EXPECT_EQ(messages().size(), 2u);
  const std::string page = read("NL/REPORT/region24-352.html");

  // Thursday: net 2401 sends next week's file early; it is told of, and the
  // issue's page stays as the rerun left it, byte for byte.
  write("NL/UP/NET2401.TXT", kNet2401Monday + ",2,Alpha_Two,Alpha,Al_Two,2-555-2401-2,9600,XA\n");
  const auto thursday = day(kThursday);
  ASSERT_EQ(thursday.status, 3) << thursday.out << thursday.err;
  EXPECT_EQ(messages(), (std::vector<std::string>{"NET2401.TXT received to 2401/0",
                                                  "NET2402.D52 received with errors to 2402/0",
                                                  "NET2401.TXT received to 2401/0"}));
  EXPECT_EQ(read("NL/REPORT/region24-352.html"), page);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "NL/REPORT/region24-checking.html"));
  const std::string index = read("NL/REPORT/index.html");
  EXPECT_NE(index.find("url=region24-352.html"), std::string::npos) << index;
  EXPECT_NE(index.find("href=\"region24-checking.html\""), std::string::npos) << index;

  // One history line per run, with its kind and status.
  const std::string history = read("NL/REPORT/history.jsonl");
  std::vector<std::string> kinds;
  for (std::size_t at = history.find("\"mode\""); at != std::string::npos; at = history.find("\"mode\"", at + 1)) {
    const std::size_t kind = history.find("\"kind\":\"", at) + 8;
    const std::size_t status = history.find("\"status\":", at) + 9;
    kinds.push_back(history.substr(kind, history.find('"', kind) - kind) + " " +
                    history.substr(status, history.find(',', status) - status));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"checking 3", "checking 3", "processing 2", "rerun 0", "checking 3"}));

  // Both pages pass the HTML validator.
  if (std::filesystem::exists("/usr/bin/tidy")) {
    for (const char* name : {"region24-352.html", "region24-checking.html", "index.html"}) {
      const auto r = test::run_process("/usr/bin/tidy", {"-q", "-e", dir.host(std::string("NL/REPORT/") + name)},
                                       dir.path().string());
      EXPECT_EQ(r.status, 0) << name << ":\n" << r.err;
    }
  }

  if (!std::filesystem::exists(kWeekChromium)) GTEST_SKIP() << "chromium is not installed";
  using Rows = std::vector<std::vector<std::string>>;
  const std::string dom = open_in_browser("region24-352.html");
  const std::string kLinkNotice = "Ignoring \"NET2403.TXT\": a link to a file elsewhere";
  // What each net sent that week, in every run of the issue, with the
  // notices: the rerun saw only the filed copies.
  EXPECT_EQ(report_rows(dom, "week-table"),
            (Rows{{"2026-12-14 10:00", "checking", "no list made (checking run), no errors in any file", "Network 2401",
                   "sent", "received NET2401.TXT (plain file, uploads)"},
                  {"2026-12-15 10:00", "checking", "no list made (checking run), no errors in any file", "Network 2401",
                   "sent", "received NET2401.TXT (plain file, uploads)"},
                  {"2026-12-16 10:00", "processing", "list made, some submitted file rejected", "Network 2401", "sent",
                   "received NET2401.TXT (plain file, uploads)"},
                  {"2026-12-16 10:00", "processing", "list made, some submitted file rejected", "Network 2402",
                   "refused",
                   "difference file NET2402.D52 (uploads) not applied: " + kDiffReason +
                       "; master copy NET2402.345 of last week"},
                  {"2026-12-16 10:00", "processing", "list made, some submitted file rejected", "Network 2403",
                   "unchanged", "master copy NET2403.345 of last week" + kLinkNotice},
                  {"2026-12-16 13:00", "rerun", "list made, no errors in any file", "Network 2403", "unchanged",
                   "master copy NET2403.352 of this week" + kLinkNotice}}));
  // The history: no net that sent a file is missing.
  EXPECT_EQ(report_rows(dom, "history-table"),
            (Rows{{"Network 2401", "sent"}, {"Network 2402", "refused"}, {"Network 2403", "unchanged"}}));
  EXPECT_NE(dom.find("exit status 0: list made, no errors in any file."), std::string::npos);
  // Where the issue went: the rerun published nothing new, and tells what
  // Wednesday's run published.
  EXPECT_NE(dom.find("The list is the issue the run of 2026-12-16 10:00 published"), std::string::npos);
  const std::string published = "\"published\":{\"list\":\"REGION24.352\",\"crc\":";
  const std::size_t crc = history.find(published);
  ASSERT_NE(crc, std::string::npos) << history;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05d", std::atoi(history.c_str() + crc + published.size()));
  EXPECT_NE(dom.find("<dt>The issue</dt><dd><code>REGION24.352</code>, CRC " + std::string(digits) + "</dd>"),
            std::string::npos)
      << dom;
  EXPECT_NE(wednesday.out.find("CRC = " + std::string(digits)), std::string::npos);

  // The checking runs, newest first.
  const std::string checks = open_in_browser("region24-checking.html");
  std::vector<std::string> check_runs;
  for (const auto& row : report_rows(checks, "checks-table")) check_runs.push_back(row[0] + " " + row[3]);
  EXPECT_EQ(check_runs, (std::vector<std::string>{"2026-12-17 10:00 Network 2401", "2026-12-17 10:00 Network 2403",
                                                  "2026-12-15 10:00 Network 2401", "2026-12-14 10:00 Network 2401"}));
}

// A run that stops on the way (here on a fault in the own data) leaves its
// line in the history, of kind stopped, with the line it ended with; it
// writes no page.
TEST_F(WeekRuns, AStoppedRunLeavesItsLineInTheHistory) {
  write("NL/MASTER/REGION24.TXT", "Region,25,Region_25,Town,Rita_Reg,2-555-250-0000,9600,CM\n");
  const auto stopped = day(kWednesday);
  ASSERT_EQ(stopped.status, 255) << stopped.out << stopped.err;
  const std::string history = read("NL/REPORT/history.jsonl");
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 1);
  EXPECT_NE(history.find("\"kind\":\"stopped\",\"stopped\":\""), std::string::npos) << history;
  EXPECT_NE(history.find("\"status\":255"), std::string::npos) << history;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NL/REPORT/region24-352.html"));

  // Mended, the day's run is the issue's first processing run, not a rerun.
  write("NL/MASTER/REGION24.TXT", kWeekRegion);
  const auto mended = day(kWednesdayLater);
  ASSERT_EQ(mended.status, 0) << mended.out << mended.err;
  EXPECT_NE(read("NL/REPORT/history.jsonl").find("\"kind\":\"processing\""), std::string::npos);
}


// The same week with an UPDATE directory, where checking runs file what they
// took. Net 2401 sends on Monday, sends a corrected file and then an archive
// of a third one on Tuesday, both lying there at Tuesday's run. Each day the
// newest upload is the net's file: the older one beside it is filed as bad,
// never taken; Wednesday publishes the newest and files it in the master
// directory; nothing sent is lost on the way.
class WeekRunsWithUpdate : public WeekRuns {
 protected:
  WeekRunsWithUpdate() {
    dir.mkdir("NL/UPD");
    std::string control = kWeekControl;
    control.insert(control.find("BADFILES"), "UPDATE UPD\n");
    write("NL/REGION.CTL", control);
  }

  void sent_at(const std::string& rel, const char* clock, int seconds_before) const {
    std::filesystem::last_write_time(dir.path() / rel, std::filesystem::file_time_type::clock::from_sys(
                                                           std::chrono::sys_seconds(std::chrono::seconds(
                                                               std::atoll(clock) - seconds_before))));
  }
};

TEST_F(WeekRunsWithUpdate, TwoUploadsForOneLineMeetTheDailyCheckingRuns) {
  const std::string corrected = kNet2401Monday + ",2,Alpha_Two,Alpha,Al_Two,2-555-2401-2,9600,XA\n";
  const std::string third = corrected + ",3,Alpha_Three,Alpha,Al_Three,2-555-2401-3,9600,XA\n";

  write("NL/UP/NET2401.TXT", kNet2401Monday);
  sent_at("NL/UP/NET2401.TXT", kMonday, 3600);
  const auto monday = day(kMonday);
  ASSERT_EQ(monday.status, 3) << monday.out << monday.err;
  EXPECT_EQ(read("NL/UPD/NET2401.352"), kNet2401Monday);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NL/UP/NET2401.TXT"));

  // Tuesday: the corrected file at eight, the archive at nine.
  write("NL/UP/NET2401.TXT", corrected);
  sent_at("NL/UP/NET2401.TXT", kTuesday, 2 * 3600);
  write("NL/UP/NET2401.ZIP", test::make_zip({{"NET2401.TXT", third}}));
  sent_at("NL/UP/NET2401.ZIP", kTuesday, 3600);
  const auto tuesday = day(kTuesday);
  ASSERT_EQ(tuesday.status, 3) << tuesday.out << tuesday.err;
  EXPECT_NE(tuesday.out.find("\"NET2401.ZIP\" is a newer upload of the same file"), std::string::npos) << tuesday.out;
  EXPECT_EQ(read("NL/BAD/NET2401.TXT"), corrected);
  EXPECT_EQ(read("NL/UPD/NET2401.352"), third);

  // Wednesday: nothing new has come; the newest file is published.
  const auto wednesday = day(kWednesday);
  ASSERT_EQ(wednesday.status, 0) << wednesday.out << wednesday.err;
  EXPECT_EQ(read("NL/MASTER/NET2401.352"), third);
  const std::string list = read("NL/OUT/REGION24.352");
  EXPECT_NE(list.find(",3,Alpha_Three,"), std::string::npos) << list;
  EXPECT_EQ(read("NL/BAD/NET2401.TXT"), corrected);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NL/UPD/NET2401.352"));
  // Each upload taken was told of once, by the name of the file checked:
  // Monday's file and the member of Tuesday's archive; Wednesday tells
  // nothing again.
  EXPECT_EQ(messages(), (std::vector<std::string>{"NET2401.TXT received to 2401/0", "NET2401.TXT received to 2401/0"}));
}

}  // namespace
}  // namespace vx::e2e
