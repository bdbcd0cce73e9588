#include "report/history.h"

#include <nlohmann/json.hpp>

#include "core/run_context.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "fileutil/staged_file.h"
#include "nodelist/entry_kind.h"
#include "output/transfer.h"
#include "report/summary_text.h"

namespace vx {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

const char* list_type_word(int kind) {
  return kind >= 0 && kind <= 5 ? list_type_names[kind] : "";
}

bool string_field(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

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
    run.lines.push_back(std::move(h));
  }
  return true;
}

std::string iso_date(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.mon + 1, t.mday);
  return text;
}

Status read_whole(Env& env, const std::string& path, std::string& text) {
  Status opened;
  std::unique_ptr<Stream> in = env.open(path, Access::Read, StreamMode::Binary, &opened);
  if (!in) return opened;
  for (int c = in->getc(); c >= 0; c = in->getc()) text += static_cast<char>(c);
  return in->error() ? Status::io_error(in->error_text()) : Status();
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

HistoryRun history_run(const Run& run) {
  HistoryRun h;
  h.date = iso_date(run.st.publication);
  h.issue = run.st.day_numbers[0];
  h.mode = run.cfg.process_mode != 0 ? "processing" : "checking";
  for (const TableOutcome& outcome : run.summary.lines) {
    HistoryLine l;
    l.kind = list_type_word(outcome.kind);
    l.number = outcome.number;
    l.file = outcome.table_name;
    l.outcome = outcome_word(outcome);
    for (const SearchStep& step : outcome.steps) l.refused += step.refused;
    h.lines.push_back(std::move(l));
  }
  return h;
}

std::string history_json(const Run& run, const std::string& run_time, int status) {
  const HistoryRun h = history_run(run);
  OrderedJson j;
  j["date"] = h.date;
  j["issue"] = h.issue;
  j["list"] = run.cfg.outfile_name;
  j["run"] = run_time;
  j["mode"] = h.mode;
  j["status"] = status;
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
    lines.push_back(std::move(o));
  }
  j["lines"] = std::move(lines);
  // Names are the program's own (upper-cased, from the control file); a
  // byte that is not UTF-8 is replaced rather than stopping the run.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Moves a history that cannot be used out of the way, under the first free
// name of history.bad, history.bad.1, ... (an older one stays); false, with
// a line saying why, when it cannot be moved.
bool set_aside_history(Run& run, const std::string& path, const std::string& why) {
  const std::string shown = shown_path(run.env, path);
  const std::string kept = build_path("", run.cfg.report_dir, free_name_in(run, run.cfg.report_dir, "history.bad"), "");
  if (const Status moved = run.env.rename_file(path, kept); !moved) {
    run.err().printf("The history file \"%s\" %s and cannot be set aside -- %s; it is not updated\n", shown.c_str(),
                     why.c_str(), moved.message().c_str());
    return false;
  }
  run.err().printf("WARNING -- The history file \"%s\" %s: it is kept as \"%s\" and a new history begins\n",
                   shown.c_str(), why.c_str(), shown_path(run.env, kept).c_str());
  return true;
}

}  // namespace

std::vector<HistoryRun> update_history(Run& run, const std::string& run_time, int status, bool& failed) {
  const std::string path = build_path("", run.cfg.report_dir, "history", "jsonl");
  const std::string shown = shown_path(run.env, path);
  std::vector<HistoryRun> runs;
  std::string text;
  FileStatus st;
  const Status looked = run.env.file_status(path, st);
  // A history is the page's memory, not the run's work: one that cannot be
  // used is set aside, never a reason for the run to fail.
  const auto not_updated = [&] {
    runs.clear();
    runs.push_back(history_run(run));
    return runs;
  };
  if (looked && !st.exists) {
    run.err().printf("WARNING -- No history file \"%s\" yet: a new history begins\n", shown.c_str());
  } else if (looked && (st.symlink || !st.regular)) {
    if (!set_aside_history(run, path, "is not a plain file")) return not_updated();
  } else if (const Status read = looked ? read_whole(run.env, path, text) : looked; !read) {
    // Written back, the history would lose what could not be read.
    run.err().printf("Unable to read the history file \"%s\" -- %s; it is not updated\n", shown.c_str(),
                     read.message().c_str());
    return not_updated();
  } else {
    long bad_line = 0;
    if (!parse_history(text, runs, &bad_line)) {
      if (!set_aside_history(run, path, "is damaged (line " + std::to_string(bad_line) + ")")) return not_updated();
      runs.clear();
      text.clear();
    }
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += history_json(run, run_time, status) + "\n";
  runs.push_back(history_run(run));
  std::string why;
  if (!write_whole_file(run.env, path, text, StreamMode::Binary, &why)) {
    run.err().printf("Unable to write the history file \"%s\" -- %s\n", shown.c_str(), why.c_str());
    failed = true;
  }
  return runs;
}

}  // namespace vx
