#include "report/history.h"

#include <nlohmann/json.hpp>

#include "core/run_context.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "fileutil/staged_file.h"
#include "nodelist/entry_kind.h"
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

std::string run_kind(const Run& run, const std::vector<HistoryRun>& earlier) {
  if (run.cfg.process_mode == 0) return "checking";
  const std::string date = iso_date(run.st.publication);
  for (const HistoryRun& h : earlier)
    if (h.makes_list() && h.date == date && h.issue == run.st.day_numbers[0]) return "rerun";
  return "processing";
}

HistoryRun history_run(const Run& run, const std::string& run_time, int status, const std::string& kind) {
  HistoryRun h;
  h.date = iso_date(run.st.publication);
  h.issue = run.st.day_numbers[0];
  h.mode = run.cfg.process_mode != 0 ? "processing" : "checking";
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
    l.text = outcome_text(outcome, run.cfg.process_mode != 0);
    l.notices = outcome.notices;
    h.lines.push_back(std::move(l));
  }
  return h;
}

std::string history_json(const Run& run, const std::string& run_time, int status, const std::string& kind) {
  return history_json(run, history_run(run, run_time, status, kind));
}

std::string history_json(const Run& run, const HistoryRun& h) {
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

std::vector<HistoryRun> update_history(Run& run, const std::string& run_time, int status, bool& failed,
                                       const std::string& stopped) {
  const std::string path = build_path("", run.cfg.report_dir, "history", "jsonl");
  const std::string shown = shown_path(run.env, path);
  std::vector<HistoryRun> runs;
  std::string text;
  if (run.env.entry_type(path) == EntryType::None) {
    run.err().printf("WARNING -- No history file \"%s\" yet: a new history begins\n", shown.c_str());
  } else if (const Status read = read_whole(run.env, path, text); !read) {
    // Written back, the history would lose what could not be read.
    run.err().printf("Unable to read the history file \"%s\" -- %s; it is not updated\n", shown.c_str(),
                     read.message().c_str());
    failed = true;
    runs.push_back(history_run(run, run_time, status, stopped.empty() ? run_kind(run, runs) : "stopped"));
    return runs;
  } else {
    long bad_line = 0;
    if (!parse_history(text, runs, &bad_line)) {
      const std::string kept = build_path("", run.cfg.report_dir, "history", "bad");
      if (const Status set_aside = run.env.replace_file(path, kept); !set_aside) {
        run.err().printf("The history file \"%s\" is damaged (line %ld) and cannot be "
                         "set aside -- %s; it is not updated\n",
                         shown.c_str(), bad_line, set_aside.message().c_str());
        failed = true;
        runs.clear();
        runs.push_back(history_run(run, run_time, status, stopped.empty() ? run_kind(run, runs) : "stopped"));
        return runs;
      }
      run.err().printf("WARNING -- The history file \"%s\" is damaged (line %ld): it is kept as "
                       "\"%s\" and a new history begins\n",
                       shown.c_str(), bad_line, shown_path(run.env, kept).c_str());
      runs.clear();
      text.clear();
    }
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  const std::string kind = stopped.empty() ? run_kind(run, runs) : "stopped";
  HistoryRun h = history_run(run, run_time, status, kind);
  h.stopped = stopped;
  text += history_json(run, h) + "\n";
  runs.push_back(std::move(h));
  std::string why;
  if (!write_whole_file(run.env, path, text, StreamMode::Binary, &why)) {
    run.err().printf("Unable to write the history file \"%s\" -- %s\n", shown.c_str(), why.c_str());
    failed = true;
  }
  return runs;
}

}  // namespace vx
