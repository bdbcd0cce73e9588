// A small chart of the list's entries and of each submitter's, issue by
// issue over the weeks of the history: inline SVG, drawn from the history
// alone, with nothing fetched from outside.
#pragma once

#include <string>
#include <vector>

#include "report/history.h"

namespace vx {

struct ChartSeries {
  std::string name;         // "The list", "Network 2401"
  std::vector<int> values;  // one per issue; -1 where it is not known
};

struct EntriesChart {
  std::vector<std::string> issues;  // "352", oldest first
  std::vector<ChartSeries> series;  // the list first, then each submitter
};

// The values of the chart: for each issue of the last `weeks` weeks, the
// newest run that made its list; the submitters as the lines of those runs
// name them ("Network 2401").
EntriesChart chart_values(const std::vector<HistoryRun>& history, std::size_t weeks);

// The chart as an HTML figure with an SVG image and its legend; "" when the
// history holds no issue with its entries.
std::string entries_chart_html(const EntriesChart& chart);

}  // namespace vx
