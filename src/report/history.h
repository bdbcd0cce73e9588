// The history file of the report directory: one JSON object per line, one
// line per run, for the page's history of each submitter and for scripts.
//
//   {"date":"2026-12-11","issue":"345","list":"NET123","run":"2026-12-11 10:00",
//    "mode":"processing","status":2,"entries":17,"refused":1,"messages":4,
//    "lines":[{"kind":"Hub","number":500,"file":"HUB500","outcome":"sent","refused":0},...]}
//
// date is the publication date of the issue, outcome one of "sent",
// "refused", "unchanged" and "missing".
#pragma once

#include <string>
#include <vector>

namespace vx {
struct Run;

struct HistoryLine {
  std::string kind;
  int number = 0;
  std::string file;
  std::string outcome;
  int refused = 0;
};

struct HistoryRun {
  std::string date;
  std::string issue;
  std::string mode;
  std::vector<HistoryLine> lines;
};

// The runs of a history file's text; false (runs as far as they were read)
// when a line is not a run, with its number in *bad_line.
bool parse_history(const std::string& text, std::vector<HistoryRun>& runs, long* bad_line);

// This run as a history line (without the line feed) and as a record.
std::string history_json(const Run& run, const std::string& run_time, int status);
HistoryRun history_run(const Run& run);

// Reads the end of the history file of the report directory (the runs of
// at least the last kHistoryWeeks dates, which the page shows) and appends
// this run; returns those runs, this one last. A missing, damaged or
// unreadable file is a warning: a damaged one, or one that is not a plain
// file, is kept beside under the first free name of history.bad,
// history.bad.1, ... and a new history begins; a last line cut short by a
// stopped run is dropped. Nothing here ends the run.
std::vector<HistoryRun> update_history(Run& run, const std::string& run_time, int status, bool& failed);

}  // namespace vx
