/*
 * Turns the run history into an inline SVG line chart with a legend, in two steps. chart_values
 * picks one run per date and lays the entry counts out as series, and entries_chart_html scales
 * and draws them. The two halves share one rule: position i in the values of a series belongs to
 * issue i, and a negative value means that the series has none there. The list is the first
 * series, which the drawing relies on to give it the thicker line.
 */
#include "report/entries_chart.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "report/html_text.h"

namespace vx {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 240;
constexpr int kLeft = 48;
constexpr int kRight = 16;
constexpr int kTop = 16;
constexpr int kBottom = 36;

// Colours told apart also by people who see red and green alike.
constexpr const char* kColours[] = {"#1a1a1a", "#0072b2", "#e69f00", "#009e73", "#cc79a7",
                                    "#56b4e9", "#d55e00", "#f0e442"};

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

}  // namespace

EntriesChart chart_values(const std::vector<HistoryRun>& history, std::size_t weeks) {
  // The newest list-making run of each issue, by its date.
  std::map<std::string, const HistoryRun*> newest;
  // A later element of history replaces an earlier one of the same date, so history must run from
  // oldest to newest. The map then yields the runs in the string order of their dates.
  for (const HistoryRun& h : history)
    if (h.makes_list()) newest[h.date] = &h;
  std::vector<const HistoryRun*> runs;
  for (const auto& entry : newest) runs.push_back(entry.second);
  // The limit counts runs kept, not calendar weeks: with 60 runs and weeks at 52, the first 8 go.
  if (runs.size() > weeks) runs.erase(runs.begin(), runs.end() - static_cast<std::ptrdiff_t>(weeks));

  EntriesChart chart;
  ChartSeries list{"The list", {}};
  std::vector<ChartSeries> submitters;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    chart.issues.push_back(runs[i]->issue);
    list.values.push_back(runs[i]->entries);
    for (const HistoryLine& l : runs[i]->lines) {
      const std::string name = l.kind + " " + std::to_string(l.number);
      auto it = std::find_if(submitters.begin(), submitters.end(), [&](const ChartSeries& s) { return s.name == name; });
      if (it == submitters.end()) it = submitters.insert(submitters.end(), ChartSeries{name, {}});
      // Fills the issues this submitter missed: first seen at i = 2, it gets -1, -1 and then its
      // count. For a second line of the same name in one run, the resize cuts off the value just
      // added, so the last line counts and positions stay aligned.
      it->values.resize(i, -1);
      it->values.push_back(l.entries);
    }
  }
  for (ChartSeries& s : submitters) s.values.resize(runs.size(), -1);
  chart.series.push_back(std::move(list));
  for (ChartSeries& s : submitters) chart.series.push_back(std::move(s));
  return chart;
}

std::string entries_chart_html(const EntriesChart& chart) {
  int top = 0;
  for (const ChartSeries& s : chart.series)
    for (int v : s.values) top = std::max(top, v);
  // Also keeps y below from dividing by zero when every count is 0.
  if (chart.issues.empty() || top <= 0) return {};
  const std::size_t n = chart.issues.size();
  const double plot_w = kWidth - kLeft - kRight;
  const double plot_h = kHeight - kTop - kBottom;
  // A single issue sits in the middle, as n - 1 would be zero. With five issues the 576 units of
  // width give steps of 144, so the second lies at 192.
  const auto x = [&](std::size_t i) { return kLeft + (n == 1 ? plot_w / 2 : plot_w * static_cast<double>(i) / static_cast<double>(n - 1)); };
  // SVG counts y downwards, hence the subtraction: with top 200, a value of 50 lies at 16 + 188 -
  // 47 = 157.
  const auto y = [&](int v) { return kTop + plot_h - plot_h * v / top; };

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
                    std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                    std::to_string(kHeight) + "\" role=\"img\" aria-label=\"Entries of the list and of each submitter, issue by issue\">\n";
  // The axes, the top value and each issue's number.
  svg += "<path d=\"M" + std::to_string(kLeft) + " " + std::to_string(kTop) + "V" + number(kTop + plot_h) + "H" +
         number(kLeft + plot_w) + "\" fill=\"none\" stroke=\"#999\"/>\n";
  svg += "<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" + std::to_string(kTop + 4) +
         "\" text-anchor=\"end\" font-size=\"11\">" + std::to_string(top) + "</text>\n";
  svg += "<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" + number(kTop + plot_h + 4) +
         "\" text-anchor=\"end\" font-size=\"11\">0</text>\n";
  for (std::size_t i = 0; i < n; ++i)
    svg += "<text x=\"" + number(x(i)) + "\" y=\"" + std::to_string(kHeight - 12) +
           "\" text-anchor=\"middle\" font-size=\"11\">" + html_escape(chart.issues[i]) + "</text>\n";
  std::string legend;
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    const ChartSeries& s = chart.series[k];
    const std::string colour = kColours[k % (sizeof kColours / sizeof kColours[0])];
    std::string points;
    std::string dots;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      // A gap gets no dot, and the line runs straight between the values on either side of it.
      if (s.values[i] < 0) continue;
      points += (points.empty() ? "" : " ") + number(x(i)) + "," + number(y(s.values[i]));
      dots += "<circle cx=\"" + number(x(i)) + "\" cy=\"" + number(y(s.values[i])) + "\" r=\"3\"><title>" +
              html_escape(s.name + ", issue " + chart.issues[i] + ": " + std::to_string(s.values[i])) +
              "</title></circle>";
    }
    if (points.empty()) continue;
    svg += "<g fill=\"" + colour + "\" stroke=\"" + colour + "\"><polyline points=\"" + points +
           "\" fill=\"none\" stroke-width=\"" + (k == 0 ? "2.5" : "1.5") + "\"/>" + dots + "</g>\n";
    legend += "<li><span style=\"color:" + colour + "\">&#9632;</span> " + html_escape(s.name) + "</li>";
  }
  svg += "</svg>\n";
  return "<figure id=\"entries-chart\">\n" + svg + "<figcaption>Entries issue by issue (issue numbers below)<ul>" +
         legend + "</ul></figcaption>\n</figure>\n";
}

}  // namespace vx
