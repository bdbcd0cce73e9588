// Three weekly runs of Region 93 with a REPORT directory, the pages opened
// in a real headless browser: the DOM it builds (the summary table, the
// refused entries, the changes since last week, the history of each
// submitter) is compared with what the runs did, a screenshot is kept
// beside the test's output, and every page passes the HTML validator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/report_dom.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {

const char* const kReportChromium = "/usr/bin/chromium";
const char* const kReportTidy = "/usr/bin/tidy";

// Fridays 4, 11 and 18 December 2026, 10:00 UTC: issues 338, 345, 352.
const char* const kReportWeek1 = "1796378400";
const char* const kReportWeek2 = "1796983200";
const char* const kReportWeek3 = "1797588000";

const std::string kReportControl =
    "MAKE REGION 93 REGION93.TXT\n"
    "NAME TestNet\n"
    "NETADDRESS 2:93/0\n"
    "PUBLISH FRIDAY\n"
    "MASTER MASTER\n"
    "UPLOADS UP\n"
    "BADFILES BAD\n"
    "OUTPATH OUT\n"
    "OUTFILE REGION93\n"
    "MESSAGES MSG\n"
    "NOTIFY ALL\n"
    "UNPUBLISHED ANY\n"
    "REPORT REPORT\n"
    "FILES\n"
    "NETWORK 9301 NET9301\n"
    "NETWORK 9302 NET9302\n"
    "NETWORK 9303 NET9303\n";

const std::string kReportRegion =
    "Region,93,Region_93,Town,Rita_Reg,2-555-930-0000,9600,CM,IBN\n"
    ",1,Region_Gate,Town,Rita_Reg,-Unpublished-,300,IBN,INA:gate.example.net\n";

// The line of a summary block that follows "<Kind> <number> -- ".
std::string report_summary_text(const std::string& summary, const std::string& head) {
  const std::size_t at = summary.find(head);
  if (at == std::string::npos) return "(none)";
  const std::size_t start = at + head.size();
  return summary.substr(start, summary.find('\n', start) - start);
}

class ReportWeeks : public Tree {
 protected:
  ReportWeeks() {
    for (const char* d : {"NL/UP", "NL/BAD", "NL/MSG", "NL/REPORT"}) dir.mkdir(d);
    write("NL/REGION.CTL", kReportControl);
    write("NL/MASTER/REGION93.TXT", kReportRegion);
  }

  test::ProcessResult week(const char* now) { return run({"REGION.CTL"}, now); }

  // Opens the page in headless Chromium (one browser start): returns the
  // DOM and leaves a screenshot at png.
  std::string open_in_browser(const std::string& page, const std::filesystem::path& png) {
    const std::filesystem::path profile = dir.path() / ("chromium-" + png.stem().string());
    const auto r = test::run_process(
        kReportChromium,
        {"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run", "--hide-scrollbars",
         "--user-data-dir=" + profile.string(), "--window-size=1100,2600", "--dump-dom",
         "--screenshot=" + png.string(), "file://" + dir.host("NL/REPORT/" + page)},
        dir.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  // tidy finds no error and no warning in the page.
  void expect_valid(const std::string& page) {
    const auto r = test::run_process(kReportTidy, {"-q", "-e", dir.host("NL/REPORT/" + page)}, dir.path().string());
    EXPECT_EQ(r.status, 0) << page << ":\n" << r.err;
  }
};

TEST_F(ReportWeeks, ThreeWeeksOfARegionInTheBrowser) {
  if (!std::filesystem::exists(kReportChromium) || !std::filesystem::exists(kReportTidy))
    GTEST_SKIP() << "chromium or tidy is not installed";

  // Week 1: net 9301 sends a plain file, net 9302 a ZIP archive with one
  // faulty entry; net 9303 sends nothing.
  write("NL/UP/NET9301.TXT", "Host,9301,Alpha_Net,Alpha,Al_Host,2-555-9301-0,9600,CM,XA\n"
                             ",1,Alpha_One,Alpha,Al_One,2-555-9301-1,9600,XA\n"
                             ",2,Alpha_Two,Alpha,Al_Two,-Unpublished-,300,IBN,INA:a2.example.net\n");
  write("NL/UP/NET9302.Z38", test::make_zip({{"NET9302.338", "Host,9302,Beta_Net,Beta,Bo_Host,2-555-9302-0,9600,CM\n"
                                                             ",1,Beta_One,Beta,Bo_One,2-555-9302-1,9600,XA\n"
                                                             ",2,Beta_Two,Beta,Bo_Two,555-2,9600,XA\n"}}));
  const auto w1 = week(kReportWeek1);
  ASSERT_EQ(w1.status, 1) << w1.out << w1.err;

  // Week 2: net 9301 sends nothing (its copy stands), net 9302 mends its
  // entry and adds one, net 9303's first file names the wrong net.
  write("NL/UP/NET9302.TXT", "Host,9302,Beta_Net,Beta,Bo_Host,2-555-9302-0,9600,CM\n"
                             ",1,Beta_One,Beta,Bo_One,2-555-9302-1,9600,XA\n"
                             ",2,Beta_Two,Beta,Bo_Two,2-555-9302-2,9600,XA\n"
                             ",3,Beta_Three,Beta,Bo_Three,2-555-9302-3,9600,V34\n");
  const std::string rejected_line = "Host,9399,Gamma_Net,Gamma,Gus_Host,2-555-9303-0,9600,CM";
  write("NL/UP/NET9303.TXT", rejected_line + "\n,1,Gamma_One,Gamma,Gus_One,2-555-9303-1,9600,XA\n");
  const auto w2 = week(kReportWeek2);
  ASSERT_EQ(w2.status, 2) << w2.out << w2.err;

  // Week 3: net 9301 changes a phone and drops a node, net 9302 sends
  // nothing, net 9303 comes in with one faulty entry.
  write("NL/UP/NET9301.TXT", "Host,9301,Alpha_Net,Alpha,Al_Host,2-555-9301-0,9600,CM,XA\n"
                             ",1,Alpha_One,Alpha,Al_One,2-555-9301-9,9600,XA\n");
  const std::string refused_line = ",2,Gamma_Two,Gamma,Gus_Two,555-3,9600,XA";
  write("NL/UP/NET9303.TXT", "Host,9303,Gamma_Net,Gamma,Gus_Host,2-555-9303-0,9600,CM\n"
                             ",1,Gamma_One,Gamma,Gus_One,2-555-9303-1,9600,XA\n" +
                                 refused_line + "\n");
  const auto w3 = week(kReportWeek3);
  ASSERT_EQ(w3.status, 1) << w3.out << w3.err;
  EXPECT_NE(w3.out.find(host_paths("Report \"C:\\NL\\REPORT\\region93-352.html\"\n", dir.path().string())), std::string::npos) << w3.out;

  EXPECT_EQ(read("NL/REPORT/index.html").find("region93-352.html") != std::string::npos, true);
  for (const char* page : {"region93-338.html", "region93-345.html", "region93-352.html", "index.html"})
    expect_valid(page);

  const std::filesystem::path shots = std::filesystem::path(test::vorlix_binary()).parent_path() / "test-output";
  std::filesystem::create_directories(shots);
  const std::string dom3 = open_in_browser("region93-352.html", shots / "report-region93-352.png");
  const std::string dom2 = open_in_browser("region93-345.html", shots / "report-region93-345.png");
  EXPECT_EQ(test::read_file(shots / "report-region93-352.png").substr(0, 8), "\x89PNG\r\n\x1A\n");

  // The summary table of week 3: a row per table line, as the run's own
  // summary tells it.
  using Rows = std::vector<std::vector<std::string>>;
  const Rows summary = report_rows(dom3, "summary-table");
  EXPECT_EQ(summary, (Rows{
                         {"Network 9301", "NET9301", "sent", "0", "received NET9301.TXT (plain file, uploads)"},
                         {"Network 9302", "NET9302", "unchanged", "0", "master copy NET9302.345 of last week"},
                         {"Network 9303", "NET9303", "sent", "1",
                          "received NET9303.TXT (plain file, uploads); 1 entry refused"},
                     }));
  for (const auto& row : summary) {
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[4], report_summary_text(w3.summary, row[0].substr(8) + " -- "));
  }

  // The refused entries: week 3's refused line, week 2's rejected file,
  // each with the reason the console gave.
  const auto console_reason = [](const std::string& out, const std::string& file) {
    const std::string head = file + " -- ";
    const std::size_t at = out.find(head);
    return at == std::string::npos ? std::string("(none)")
                                   : out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  };
  EXPECT_EQ(report_rows(dom3, "refused-table"),
            (Rows{{"NET9303.TXT", "3", refused_line, console_reason(w3.out, "NET9303.TXT"), "entry refused"}}));
  EXPECT_EQ(console_reason(w3.out, "NET9303.TXT"), "Phone number \"555-3\" has fewer than 3 parts");
  const Rows refused2 = report_rows(dom2, "refused-table");
  ASSERT_EQ(refused2.size(), 1u);
  EXPECT_EQ(refused2[0], (std::vector<std::string>{"NET9303.TXT", "1", rejected_line,
                                                   console_reason(w2.out, "NET9303.TXT"), "file rejected"}));

  // The changes since last week, by address.
  EXPECT_EQ(report_rows(dom3, "changes-table"),
            (Rows{
                {"2:9301/1", "changed: phone", ",1,Alpha_One,Alpha,Al_One,2-555-9301-1,9600,XA",
                 ",1,Alpha_One,Alpha,Al_One,2-555-9301-9,9600,XA"},
                {"2:9301/2", "removed", ",2,Alpha_Two,Alpha,Al_Two,-Unpublished-,300,IBN,INA:a2.example.net", ""},
                {"2:9303/0", "added", "", "Host,9303,Gamma_Net,Gamma,Gus_Host,2-555-9303-0,9600,CM"},
                {"2:9303/1", "added", "", ",1,Gamma_One,Gamma,Gus_One,2-555-9303-1,9600,XA"},
            }));

  // The field that changed is marked in both lines.
  EXPECT_NE(dom3.find("<code>,1,Alpha_One,Alpha,Al_One,<mark>2-555-9301-1</mark>,9600,XA</code>"), std::string::npos);
  EXPECT_NE(dom3.find("<code>,1,Alpha_One,Alpha,Al_One,<mark>2-555-9301-9</mark>,9600,XA</code>"), std::string::npos);

  // The history of each submitter over the three weeks.
  EXPECT_EQ(report_rows(dom3, "history-table"),
            (Rows{
                {"Network 9301", "sent", "unchanged", "sent"},
                {"Network 9302", "sent (1 entry refused)", "sent", "unchanged"},
                {"Network 9303", "missing", "refused", "sent (1 entry refused)"},
            }));

  // The list in numbers.
  EXPECT_EQ(report_rows(dom3, "kinds-table"), (Rows{{"Region", "1"}, {"Host", "3"}, {"Node", "6"}}));
  EXPECT_EQ(report_rows(dom3, "nets-table"),
            (Rows{{"2:93", "2"}, {"2:9301", "2"}, {"2:9302", "4"}, {"2:9303", "2"}}));
  EXPECT_NE(dom3.find("1 entry is reached over the Internet only"), std::string::npos);
  EXPECT_EQ(w3.summary.find("Entries in the list: 10 -- Region 1, Host 3, Node 6\n") != std::string::npos, true)
      << w3.summary;
}

// The same input on two days of the same week: the page differs only in the
// run time and in the list of the runs, which holds both (the
// history shows the same week).
TEST_F(ReportWeeks, SameInputGivesTheSamePageButForTheRunTime) {
  const auto one_run = [this](const char* now) {
    for (const char* d : {"NL/OUT", "NL/UP", "NL/MSG", "NL/BAD"}) {
      std::filesystem::remove_all(dir.path() / d);
      dir.mkdir(d);
    }
    std::filesystem::remove(dir.path() / "NL/MASTER/NET9301.338");
    write("NL/UP/NET9301.TXT", "Host,9301,Alpha_Net,Alpha,Al_Host,2-555-9301-0,9600,CM,XA\n"
                               ",1,Alpha_One,Alpha,Al_One,555-1,9600,XA\n");
    const auto r = week(now);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    std::string page = read("NL/REPORT/region93-338.html");
    const std::size_t time = page.find("<time>");
    const std::size_t end = page.find("</time>");
    EXPECT_NE(time, std::string::npos);
    std::string run_time = page.substr(time, end - time);
    page.erase(time, end - time);
    const std::size_t runs = page.find("<table id=\"week-table\">");
    const std::size_t runs_end = page.find("</table>", runs);
    EXPECT_NE(runs, std::string::npos);
    std::string week = page.substr(runs, runs_end - runs);
    page.erase(runs, runs_end - runs);
    return std::make_tuple(run_time, page, week);
  };
  const auto [wednesday_time, wednesday, wednesday_runs] = one_run("1796205600");  // Wednesday 2 December 2026, 10:00
  const auto [thursday_time, thursday, thursday_runs] = one_run("1796299200");    // Thursday 3 December, 12:00
  EXPECT_EQ(wednesday_time, "<time>2026-12-02 10:00");
  EXPECT_EQ(thursday_time, "<time>2026-12-03 12:00");
  EXPECT_EQ(wednesday, thursday);
  // Thursday's list of the runs is Wednesday's with the rerun behind it.
  const std::string rerun_row =
      "<tr><th scope=\"row\">2026-12-03 12:00</th><td>rerun</td><td>list made, errors in some submitted file</td>"
      "<td>Network 9301</td><td class=\"sent\">sent</td>"
      "<td>received NET9301.TXT (plain file, uploads); 1 entry refused</td></tr>\n";
  EXPECT_EQ(thursday_runs, wednesday_runs.substr(0, wednesday_runs.size() - 9) + rerun_row + "</tbody>\n");
  // The history holds both runs, one line each.
  const std::string history = read("NL/REPORT/history.jsonl");
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 2);
}

}  // namespace
}  // namespace vx::e2e
