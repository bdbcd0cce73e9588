// The page's parts that come from the run's record alone: a changed entry
// says which of its fields changed and marks them; whole-file rejections
// stand in the rejected table; the exit status is told in words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_context.h"
#include "report/report_page.h"
#include "support/run_fixture.h"

namespace vx {
namespace {

class ReportPage : public test::RunTest {
 protected:
  void SetUp() override {
    start();
    run->cfg.outfile_name = "NET123";
    run->cfg.process_mode = ProcessMode::Normal;
    run->st.day_numbers = {"345", "338", "331", "324"};
  }
  // Each call builds the page from what cfg, st and summary hold at that moment, so a test fills
  // run->summary first. The time is a fixed string and the status comes from the caller.
  std::string page(int status = 0) {
    return report_page({run->cfg, run->st, run->summary}, {}, "2026-12-11 10:00", status);
  }
};

struct ChangedFieldsCase {
  const char* name;
  std::string old_line;
  std::string new_line;
  std::string words;   // the change column
  std::string marked;  // the new line as the page shows it
};

// The cases fix where a mark begins and ends. All flags count as one field, so CM,XA stands in a
// single mark, comma included, while two changed neighbours such as Fifth and City get a mark each
// with the comma outside. Field text is escaped but the mark tags are not: A<b>&amp; shows as
// A&lt;b&gt;&amp;amp; inside its mark.
TEST_F(ReportPage, AChangedEntryNamesAndMarksTheFieldsThatChanged) {
  const std::vector<ChangedFieldsCase> cases = {
      {"phone", ",5,Five,Town,Op,1-2-3,9600,CM", ",5,Five,Town,Op,1-2-4,9600,CM", "changed: phone",
       "<code>,5,Five,Town,Op,<mark>1-2-4</mark>,9600,CM</code>"},
      {"flags added", ",5,Five,Town,Op,1-2-3,9600", ",5,Five,Town,Op,1-2-3,9600,CM,XA", "changed: flags",
       "<code>,5,Five,Town,Op,1-2-3,9600,<mark>CM,XA</mark></code>"},
      {"two fields", ",5,Five,Town,Op,1-2-3,9600,CM", ",5,Fifth,City,Op,1-2-3,9600,CM",
       "changed: system name, location", "<code>,5,<mark>Fifth</mark>,<mark>City</mark>,Op,1-2-3,9600,CM</code>"},
      {"keyword", ",5,Five,Town,Op,1-2-3,9600,CM", "Hold,5,Five,Town,Op,1-2-3,9600,CM", "changed: keyword",
       "<code><mark>Hold</mark>,5,Five,Town,Op,1-2-3,9600,CM</code>"},
      {"markup in a field", ",5,Five,Town,Op,1-2-3,9600,CM", ",5,A<b>&amp;,Town,Op,1-2-3,9600,CM",
       "changed: system name", "<code>,5,<mark>A&lt;b&gt;&amp;amp;</mark>,Town,Op,1-2-3,9600,CM</code>"},
  };
  for (const ChangedFieldsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh ListChanges the page would also show the entries of earlier cases, and a
    // search could succeed on one of their cells.
    run->summary.changes = ListChanges{};
    // The assignment above has put this flag back to its default, so it is set again for each
    // case.
    run->summary.changes.compared = true;
    run->summary.changes.changes.push_back({ListChange::CHANGED, 2, 123, 5, 0, c.old_line, c.new_line});
    const std::string html = page();
    // The cell's tags are part of the search, which makes the match exact: "changed: system name"
    // is not found in a cell that goes on with ", location".
    EXPECT_NE(html.find("<td>" + c.words + "</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>" + c.marked + "</td>"), std::string::npos) << html;
  }
}

TEST_F(ReportPage, WholeFileRejectionsAndTheStatusInWords) {
  TableOutcome hub;
  hub.kind = 4;
  hub.number = 500;
  hub.table_name = "HUB500";
  SearchStep diff;
  diff.what = SearchStep::NOT_APPLIED;
  diff.source = 1;
  diff.file = "HUB500.D45";
  diff.severity = Severity::kRejected;
  diff.reason = "Line 5 is not a command A, C or D with a count";
  hub.steps.push_back(diff);
  hub.found_none = true;
  run->summary.lines.push_back(hub);
  // The status is handed in rather than worked out from the rejected step, so the 2 here has to
  // fit the outcome built above.
  const std::string html = page(2);
  // The row is headed by the step's file, HUB500.D45, and not by the table name HUB500. The two
  // cells after it stay empty, as the fault belongs to the file and not to one entry.
  EXPECT_NE(html.find("<tr><th scope=\"row\">HUB500.D45</th><td class=\"n\"></td><td></td>"
                      "<td>Line 5 is not a command A, C or D with a count</td><td class=\"refused\">file rejected</td></tr>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("No entry was refused and no file was rejected."), std::string::npos);
  EXPECT_NE(html.find("exit status 2: list made, some submitted file rejected.</p>"), std::string::npos);
  // A status without words of its own, such as 7, falls back to its number.
  for (const auto& [status, words] : std::vector<std::pair<int, std::string>>{
           {0, "list made, no errors in any file"}, {4, "no list made (checking run), errors in some submitted file"},
           {254, "a file could not be opened, created or written"}, {7, "status 7"}})
    EXPECT_EQ(status_words(status), words);
}

}  // namespace
}  // namespace vx
