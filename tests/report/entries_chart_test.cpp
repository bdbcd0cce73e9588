// The chart of the entries over the weeks: its values come from the newest
// run that made each issue's list, a checking run counts for nothing, and a
// submitter missing from an issue, or a history line from before entries
// were kept, leaves a gap rather than a zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/entries_chart.h"

namespace vx {
namespace {

HistoryRun chart_run(const std::string& date, const std::string& issue, const std::string& kind, int entries,
                     std::vector<std::pair<int, int>> nets) {
  HistoryRun h;
  h.date = date;
  h.issue = issue;
  h.kind = kind;
  h.entries = entries;
  for (const auto& [net, count] : nets) {
    HistoryLine l;
    l.kind = "Network";
    l.number = net;
    l.entries = count;
    h.lines.push_back(l);
  }
  return h;
}

TEST(EntriesChart, TakesEachIssuesNewestListAndLeavesGaps) {
  const std::vector<HistoryRun> history = {
      chart_run("2026-12-04", "338", "processing", 5, {{9301, 2}}),
      chart_run("2026-12-11", "345", "checking", 99, {{9301, 50}, {9302, 49}}),
      chart_run("2026-12-11", "345", "processing", 7, {{9301, 3}, {9302, -1}}),
      chart_run("2026-12-11", "345", "rerun", 8, {{9301, 3}, {9302, 4}}),
      chart_run("2026-12-18", "352", "processing", 4, {{9302, 3}}),
  };
  const EntriesChart chart = chart_values(history, 8);
  EXPECT_EQ(chart.issues, (std::vector<std::string>{"338", "345", "352"}));
  ASSERT_EQ(chart.series.size(), 3u);
  EXPECT_EQ(chart.series[0].name, "The list");
  EXPECT_EQ(chart.series[0].values, (std::vector<int>{5, 8, 4}));
  EXPECT_EQ(chart.series[1].name, "Network 9301");
  EXPECT_EQ(chart.series[1].values, (std::vector<int>{2, 3, -1}));
  EXPECT_EQ(chart.series[2].name, "Network 9302");
  EXPECT_EQ(chart.series[2].values, (std::vector<int>{-1, 4, 3}));

  // The weeks shown only; a point for each known value, labelled.
  EXPECT_EQ(chart_values(history, 2).issues, (std::vector<std::string>{"345", "352"}));
  const std::string html = entries_chart_html(chart);
  EXPECT_EQ(html.rfind("<figure id=\"entries-chart\">\n<svg ", 0), 0u) << html;
  std::size_t circles = 0;
  for (std::size_t at = html.find("<circle"); at != std::string::npos; at = html.find("<circle", at + 1)) ++circles;
  EXPECT_EQ(circles, 7u);
  EXPECT_NE(html.find("<title>Network 9302, issue 352: 3</title>"), std::string::npos) << html;
  EXPECT_EQ(html.find("http://www.w3.org/2000/svg\" width"), html.find("http://")) << "nothing but the namespace";
}

TEST(EntriesChart, NothingToDrawGivesNoFigure) {
  EXPECT_EQ(entries_chart_html(chart_values({}, 8)), "");
  // Lines from before the entries were kept.
  EXPECT_EQ(entries_chart_html(chart_values({chart_run("2026-12-04", "338", "processing", -1, {{9301, -1}})}, 8)), "");
}

}  // namespace
}  // namespace vx
