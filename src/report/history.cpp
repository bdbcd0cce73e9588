#include "report/history.h"

#include <nlohmann/json.hpp>

#include "core/entry_look.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "fileutil/staged_file.h"
#include "nodelist/entry_kind.h"
#include "output/transfer.h"
#include "platform/env.h"
#include "report/report_page.h"
#include "report/summary_text.h"

#include <algorithm>
#include <memory>
#include <set>

namespace vx {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

const char* list_type_word(int kind) {
  return kind >= 0 && kind <= 5 ? list_type_names[kind] : "";
}

// Leaves out untouched when the key is absent or holds another type, so a caller may ignore the
// result for an optional field and keep its default.
bool string_field(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Takes JSON integers only: 5 passes, while 5.0 and "5" count as absent.
bool int_field(const Json& object, const char* key, int& out) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return false;
  out = it->get<int>();
  return true;
}

bool parse_run(const std::string& line, HistoryRun& run) {
  const Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  if (!string_field(j, "date", run.date) || !string_field(j, "issue", run.issue)) return false;
  string_field(j, "mode", run.mode);
  if (!string_field(j, "kind", run.kind)) run.kind = run.mode == "checking" ? "checking" : "processing";
  string_field(j, "run", run.run_time);
  string_field(j, "stopped", run.stopped);
  int_field(j, "status", run.status);
  int_field(j, "entries", run.entries);
  auto published = j.find("published");
  if (published != j.end() && published->is_object()) {
    IssueRecord& issue = run.published;
    issue.published = string_field(*published, "list", issue.list);
    int crc = 0;
    if (int_field(*published, "crc", crc)) issue.crc = static_cast<unsigned>(crc);
    string_field(*published, "sent_to", issue.sent_to);
    string_field(*published, "sent_by", issue.sent_by);
    auto made = published->find("made");
    if (made != published->end() && made->is_array())
      for (const Json& m : *made)
        if (m.is_string()) issue.made.push_back(m.get<std::string>());
  }
  auto lines = j.find("lines");
  if (lines == j.end() || !lines->is_array()) return false;
  for (const Json& l : *lines) {
    if (!l.is_object()) return false;
    HistoryLine h;
    if (!string_field(l, "kind", h.kind) || !int_field(l, "number", h.number) ||
        !string_field(l, "outcome", h.outcome))
      return false;
    string_field(l, "file", h.file);
    int_field(l, "refused", h.refused);
    string_field(l, "text", h.text);
    int_field(l, "entries", h.entries);
    auto notices = l.find("notices");
    if (notices != l.end() && notices->is_array())
      for (const Json& n : *notices)
        if (n.is_string()) h.notices.push_back(n.get<std::string>());
    run.lines.push_back(std::move(h));
  }
  return true;
}

// Months count from 0 here, so year 2026, mon 11, mday 5 becomes "2026-12-05". The zero padding
// lets the page put dates in order by comparing them as text.
std::string iso_date(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.mon + 1, t.mday);
  return text;
}

}  // namespace

bool parse_history(const std::string& text, std::vector<HistoryRun>& runs, long* bad_line) {
  std::size_t start = 0;
  long number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Blank lines are skipped below but counted here, so bad_line is the line's place in the file:
    // a bad line after one run and one blank line is number 3.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    HistoryRun run;
    if (!parse_run(line, run)) {
      if (bad_line != nullptr) *bad_line = number;
      return false;
    }
    runs.push_back(std::move(run));
  }
  return true;
}

std::string run_kind(const ReportSource& run, const std::vector<HistoryRun>& earlier) {
  if (!makes_list(run.cfg.process_mode)) return "checking";
  const std::string date = iso_date(run.st.publication);
  for (const HistoryRun& h : earlier)
    if (h.makes_list() && h.date == date && h.issue == run.st.day_numbers[0]) return "rerun";
  return "processing";
}

HistoryRun history_run(const ReportSource& run, const std::string& run_time, int status, const std::string& kind) {
  HistoryRun h;
  h.date = iso_date(run.st.publication);
  h.issue = run.st.day_numbers[0];
  h.mode = makes_list(run.cfg.process_mode) ? "processing" : "checking";
  h.kind = kind;
  h.run_time = run_time;
  h.status = status;
  h.entries = run.summary.accepted.total;
  if (run.summary.issue.published) h.published = run.summary.issue;
  for (const TableOutcome& outcome : run.summary.lines) {
    HistoryLine l;
    l.kind = list_type_word(outcome.kind);
    l.number = outcome.number;
    l.file = outcome.table_name;
    l.outcome = outcome_word(outcome);
    l.entries = 0;
    for (const SearchStep& step : outcome.steps) {
      l.refused += step.refused;
      l.entries += step.entries;
    }
    l.text = outcome_text(outcome, makes_list(run.cfg.process_mode));
    l.notices = outcome.notices;
    h.lines.push_back(std::move(l));
  }
  return h;
}

std::string history_json(const ReportSource& run, const std::string& run_time, int status, const std::string& kind) {
  return history_json(run, history_run(run, run_time, status, kind));
}

std::string history_json(const ReportSource& run, const HistoryRun& h) {
  OrderedJson j;
  j["date"] = h.date;
  j["issue"] = h.issue;
  j["list"] = run.cfg.outfile_name;
  j["run"] = h.run_time;
  j["mode"] = h.mode;
  j["kind"] = h.kind;
  if (!h.stopped.empty()) j["stopped"] = h.stopped;
  j["status"] = h.status;
  j["entries"] = run.summary.accepted.total;
  j["refused"] = run.summary.entries_refused;
  j["messages"] = run.summary.messages.size();
  OrderedJson lines = OrderedJson::array();
  for (const HistoryLine& l : h.lines) {
    OrderedJson o;
    o["kind"] = l.kind;
    o["number"] = l.number;
    o["file"] = l.file;
    o["outcome"] = l.outcome;
    o["refused"] = l.refused;
    o["text"] = l.text;
    o["entries"] = l.entries;
    o["notices"] = l.notices;
    lines.push_back(std::move(o));
  }
  j["lines"] = std::move(lines);
  if (h.published.published) {
    const IssueRecord& issue = h.published;
    OrderedJson published;
    published["list"] = issue.list;
    published["crc"] = issue.crc;
    published["made"] = issue.made;
    published["sent_to"] = issue.sent_to;
    published["sent_by"] = issue.sent_by;
    j["published"] = std::move(published);
  }
  // Names are the program's own (upper-cased, from the control file); a
  // byte that is not UTF-8 is replaced rather than stopping the run.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// What the end of a history holds: its last runs, in the file's order.
struct HistoryTail {
  std::vector<HistoryRun> runs;
  long bad_line = 0;          // a line that is not a run (counted from the file's start)
  long long size = 0;         // the file's size
  long long cut_at = -1;      // where a last line cut short begins (a run stopped while adding it)
};

// The number of line ends in the first n bytes of in: for the place of a
// damaged line, the one case in which the start of the file is read.
long lines_before(Stream& in, long long n) {
  if (!in.seek(0)) return 0;
  long lines = 0;
  std::string block(65536, '\0');
  for (long long left = n; left > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(block.size())));
    const std::size_t got = in.read(block.data(), want);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) lines += block[i] == '\n';
    left -= static_cast<long long>(got);
  }
  return lines;
}

// Reads the history from its end: blocks of growing size until the runs
// read span more than `weeks` dates or the start of the file is reached,
// so that a run reads what its page shows and not the years before it.
Status read_history_tail(Env& env, const std::string& path, std::size_t weeks, HistoryTail& tail) {
  Status opened;
  std::unique_ptr<Stream> in = env.open(path, Access::Read, StreamMode::Binary, opened);
  if (!in) return opened;
  Status sized;
  tail.size = env.file_size(path, sized);
  if (tail.size < 0) return sized;
  for (long long span = 65536;; span *= 4) {
    const long long start = std::max(0LL, tail.size - span);
    std::string text(static_cast<std::size_t>(tail.size - start), '\0');
    if (!in->seek(start)) return Status::io_error(in->error_text());
    if (in->read(text.data(), text.size()) != text.size()) return Status::io_error(in->error_text());
    // A first line begun before start is not whole.
    std::size_t from = 0;
    if (start > 0) from = text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1;
    tail = HistoryTail{{}, 0, tail.size, -1};
    std::set<std::string> dates;
    while (from < text.size()) {
      std::size_t end = text.find('\n', from);
      const bool whole = end != std::string::npos;
      if (!whole) end = text.size();
      std::string line = text.substr(from, end - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") != std::string::npos) {
        HistoryRun run;
        if (parse_run(line, run)) {
          dates.insert(run.date);
          tail.runs.push_back(std::move(run));
        } else if (!whole) {
          tail.cut_at = start + static_cast<long long>(from);
        } else {
          const long long at = start + static_cast<long long>(from);
          tail.bad_line = lines_before(*in, at) + 1;
          return Status();
        }
      }
      from = end + 1;
    }
    if (start == 0 || dates.size() > weeks) return Status();
  }
}

// Adds one line at the end of the history: appended, so that a run costs
// the same however long the history has grown. A last line cut short is
// dropped first.
Status append_history_line(Env& env, const std::string& path, const HistoryTail& tail, const std::string& line) {
  Status opened;
  std::unique_ptr<Stream> out = env.open(path, tail.cut_at >= 0 ? Access::ReadWrite : Access::Append,
                                         StreamMode::Binary, opened);
  if (!out) return opened;
  bool ok = true;
  if (tail.cut_at >= 0) ok = out->truncate(tail.cut_at) && out->seek(tail.cut_at);
  ok = ok && out->puts(line) && out->puts("\n") && out->sync() && out->close();
  return ok ? Status() : Status::io_error(out->error_text());
}

// Moves a history that cannot be used out of the way, under the first free
// name of history.bad, history.bad.1, ... (an older one stays); false, with
// a line saying why, when it cannot be moved.
bool set_aside_history(Env& env, const std::string& report_dir, const std::string& path, const std::string& why) {
  const std::string shown = shown_path(env, path);
  // The name has an extension: no day number is put to it.
  const Result<std::string> free_name = free_name_in(env, "", report_dir, "history.bad");
  const std::string kept = free_name.ok() ? build_path("", report_dir, free_name.value(), "") : "";
  const Status moved = free_name.ok() ? env.rename_file(path, kept) : free_name.status();
  if (!moved) {
    Console(env.err()).printf("The history file \"%s\" %s and cannot be set aside -- %s; it is not updated\n",
                              shown.c_str(), why.c_str(), moved.message().c_str());
    return false;
  }
  Console(env.err()).printf("WARNING -- The history file \"%s\" %s: it is kept as \"%s\" and a new history begins\n",
                            shown.c_str(), why.c_str(), shown_path(env, kept).c_str());
  return true;
}

}  // namespace

std::vector<HistoryRun> update_history(Env& env, const ReportSource& run, const std::string& run_time, int status,
                                       bool& failed, const std::string& stopped) {
  const std::string& report_dir = run.cfg.report_dir;
  const std::string path = build_path("", report_dir, "history", "jsonl");
  const std::string shown = shown_path(env, path);
  Console err(env.err());
  HistoryTail tail;
  FileStatus st;
  const Status looked = env.file_status(path, st);
  // A history is the page's memory, not the run's work: one that cannot be
  // used is set aside, never a reason for the run to fail.
  const auto this_run = [&](const std::vector<HistoryRun>& before) {
    HistoryRun h = history_run(run, run_time, status, stopped.empty() ? run_kind(run, before) : "stopped");
    h.stopped = stopped;
    return h;
  };
  // A history not updated lacks this run's line: the run's record failed.
  const auto not_updated = [&] {
    failed = true;
    std::vector<HistoryRun> runs;
    runs.push_back(this_run(runs));
    return runs;
  };
  if (looked && !st.exists) {
    err.printf("WARNING -- No history file \"%s\" yet: a new history begins\n", shown.c_str());
  } else if (looked && (st.symlink || !st.regular)) {
    if (!set_aside_history(env, report_dir, path, "is not a plain file")) return not_updated();
  } else if (const Status read = looked ? read_history_tail(env, path, kHistoryWeeks, tail) : looked; !read) {
    // Written to, the history would lose what could not be read.
    err.printf("Unable to read the history file \"%s\" -- %s; it is not updated\n", shown.c_str(),
               read.message().c_str());
    return not_updated();
  } else if (tail.bad_line > 0) {
    const std::string why = "is damaged (line " + std::to_string(tail.bad_line) + ")";
    if (!set_aside_history(env, report_dir, path, why)) return not_updated();
    tail = HistoryTail{};
  }
  std::vector<HistoryRun> runs = std::move(tail.runs);
  HistoryRun h = this_run(runs);
  const std::string line = history_json(run, h);
  runs.push_back(std::move(h));
  if (const Status added = append_history_line(env, path, tail, line); !added) {
    err.printf("Unable to write the history file \"%s\" -- %s\n", shown.c_str(), added.message().c_str());
    failed = true;
  }
  return runs;
}

}  // namespace vx
