// The history file of the report directory: one JSON object per line, one
// line per run, for the page's history of each submitter and for scripts.
//
//   {"date":"2026-12-11","issue":"345","list":"NET123","run":"2026-12-11 10:00",
//    "mode":"processing","kind":"processing","status":2,"entries":17,"refused":1,"messages":4,
//    "lines":[{"kind":"Hub","number":500,"file":"HUB500","outcome":"sent","refused":0,
//              "text":"received HUB500.TXT (plain file, uploads)","entries":12,"notices":[]},...]}
//
// date is the publication date of the issue; kind "processing", "rerun" (a
// processing run of an issue that had one already), "checking" or "stopped"
// (a run that ended on the way, with "stopped":"the line it ended with"); outcome
// one of "sent", "refused", "unchanged" and "missing"; text what happened,
// as the run's summary says it; entries the entries accepted from it. Lines
// written before kind, text and a line's entries were kept have none: their
// kind is their mode. A run that published the issue adds
// "published":{"list":"NET123.345","crc":12345,"made":[...],"sent_to":"2:25/0","sent_by":"..."}.
#pragma once

#include <string>
#include <vector>

#include "core/run_summary.h"
#include "report/report_source.h"

namespace vx {
class Env;

struct HistoryLine {
  std::string kind;
  int number = 0;
  std::string file;
  std::string outcome;
  int refused = 0;
  std::string text;
  int entries = -1;  // accepted from the submitter; -1 when the line does not say
  std::vector<std::string> notices;  // files passed over and why
};

struct HistoryRun {
  std::string date;
  std::string issue;
  std::string mode;
  std::string kind;      // "processing", "rerun", "checking" or "stopped"
  std::string run_time;  // "2026-12-11 10:00"
  int status = -1;
  int entries = -1;  // in the list (or accepted); -1 when the line does not say
  std::vector<HistoryLine> lines;
  IssueRecord published;  // where the issue went, when this run published it
  std::string stopped;  // a stopped run: the line it ended with
  // A run that made the issue's list: its lines make the issue's column of
  // the history.
  bool makes_list() const { return kind == "processing" || kind == "rerun"; }
};

// This run's kind, by the runs before it: a processing run of an issue
// that one made already is a rerun.
std::string run_kind(const ReportSource& run, const std::vector<HistoryRun>& earlier);

// The runs of a history file's text; false (runs as far as they were read)
// when a line is not a run, with its number in *bad_line.
bool parse_history(const std::string& text, std::vector<HistoryRun>& runs, long* bad_line);

// This run as a history line (without the line feed) and as a record.
std::string history_json(const ReportSource& run, const std::string& run_time, int status, const std::string& kind);
std::string history_json(const ReportSource& run, const HistoryRun& h);
HistoryRun history_run(const ReportSource& run, const std::string& run_time, int status, const std::string& kind);

// Reads the end of the history file of the report directory (the runs of
// at least the last kHistoryWeeks dates, which the page shows) and appends
// this run (through env); returns those runs, this one last. A missing,
// damaged or unreadable file is a warning: a damaged one, or one that is not
// a plain file, is kept beside under the first free name of history.bad,
// history.bad.1, ... and a new history begins; a last line cut short by a
// stopped run is dropped. Nothing here ends the run, but a history that
// could not be written or was left as it was lacks this run: failed is set. stopped, when given, is
// why the run stopped: its kind is "stopped" then.
std::vector<HistoryRun> update_history(Env& env, const ReportSource& run, const std::string& run_time, int status,
                                       bool& failed, const std::string& stopped = "");

}  // namespace vx
