#include "report/report.h"

#include <cstdio>

#include "core/run_context.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "fileutil/staged_file.h"
#include "report/history.h"
#include "report/report_page.h"

namespace vx {

namespace {

// "net123-345.html" for an issue, "net123-checking.html" for the checking
// runs: the list's name without extension, lower case.
std::string page_name(const Run& run, const std::string& part) {
  std::string base;
  split_path(run.cfg.outfile_name, nullptr, nullptr, &base, nullptr);
  if (base.empty()) base = "vorlix";
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return base + "-" + part + ".html";
}

// The newest run of history that made a list, or null.
const HistoryRun* newest_issue(const std::vector<HistoryRun>& history) {
  for (auto it = history.rbegin(); it != history.rend(); ++it)
    if (it->makes_list()) return &*it;
  return nullptr;
}

bool write_page(Run& run, const std::string& name, const std::string& html) {
  const std::string path = build_path("", run.cfg.report_dir, name, "");
  const Status written = write_whole_file(run.env, path, html, StreamMode::Binary);
  if (written) return true;
  run.err().printf("Unable to write the report \"%s\" -- %s\n", shown_path(run.env, path).c_str(), written.message().c_str());
  return false;
}

std::string run_time_text(Run& run) {
  const LocalTime t = run.env.local_time(run.env.now());
  char run_time[32];
  std::snprintf(run_time, sizeof run_time, "%04d-%02d-%02d %02d:%02d", t.year, t.mon + 1, t.mday,
                t.hour, t.min);
  return run_time;
}

}  // namespace

void record_stopped_run(Run& run, int status, const std::string& why) {
  if (run.cfg.report_dir.empty() || run.st.day_numbers[0].empty()) return;
  bool failed = false;
  static_cast<void>(update_history(run, run_time_text(run), status, failed, why));
}

bool write_report(Run& run, int status) {
  if (run.cfg.report_dir.empty()) return true;
  const std::string run_time = run_time_text(run);
  bool failed = false;
  if (!run.summary.changes.failure.empty()) {
    // The page would show no changes for a week that had some.
    run.err().printf("%s; the report shows no changes\n", run.summary.changes.failure.c_str());
    failed = true;
  }
  const std::vector<HistoryRun> history = update_history(run, run_time, status, failed);
  // A checking run has a page of its own: the issue's page stays as the
  // run that made the list left it.
  const bool checking = !makes_list(run.cfg.process_mode);
  const std::string checks = page_name(run, "checking");
  const std::string name = checking ? checks : page_name(run, run.st.day_numbers[0]);
  // The index points at the page only once the page is there.
  if (!write_page(run, name, report_page(run, history, run_time, status))) return false;
  std::vector<IndexLink> links;
  // A history that could not be read knows no earlier issue: the index then
  // points at this page, as it did before.
  const HistoryRun* issue = newest_issue(history);
  if (issue != nullptr)
    links.push_back({page_name(run, issue->issue), run.cfg.outfile_name + " issue " + issue->issue});
  if (checking || has_checking_runs(history))
    links.push_back({checks, run.cfg.outfile_name + ": the checking runs"});
  if (links.empty()) links.push_back({name, run.cfg.outfile_name + " issue " + run.st.day_numbers[0]});
  if (!write_page(run, "index.html", index_page(links))) return false;
  run.out().printf("Report \"%s\"\n", shown_path(run.env, build_path("", run.cfg.report_dir, name, "")).c_str());
  return !failed;
}

}  // namespace vx
