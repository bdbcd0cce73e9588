// The report page of a run: a self-contained HTML page (its style sheet
// inside, no scripts, no outside resources).
#pragma once

#include <string>
#include <vector>

#include "report/history.h"
#include "report/report_source.h"

namespace vx {

// At most this many weeks of history are shown.
inline constexpr std::size_t kHistoryWeeks = 8;

// The page; run_time is the only text that differs between two runs on the
// same input, status the run's exit status.
std::string report_page(const ReportSource& run, const std::vector<HistoryRun>& history,
                        const std::string& run_time, int status);

struct IndexLink {
  std::string page;
  std::string title;
};

// The page index.html: it points at the newest issue's page (the first
// link, which a browser opens at once) and at the checking runs' page.
std::string index_page(const std::vector<IndexLink>& links);

// True when the history holds a checking run.
bool has_checking_runs(const std::vector<HistoryRun>& history);

// The exit status in words, as the manual gives them.
std::string status_words(int status);

// The history of one submitter in one week, from the runs of that week: an
// update taken counts before one refused, one refused before the kept copy,
// that before nothing.
std::string week_outcome(const std::vector<HistoryRun>& runs, const std::string& date,
                         const std::string& kind, int number, int* refused);

}  // namespace vx
