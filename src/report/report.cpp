#include "report/report.h"

#include <cstdio>

#include "core/run_config.h"
#include "platform/env.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "fileutil/staged_file.h"
#include "report/history.h"
#include "report/report_page.h"

namespace vx {

namespace {

// "net123-345.html" for an issue, "net123-checking.html" for the checking
// runs: the list's name without extension, lower case.
std::string page_name(const RunConfig& cfg, const std::string& part) {
  std::string base;
  split_path(cfg.outfile_name, nullptr, nullptr, &base, nullptr);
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

bool write_page(Env& env, const RunConfig& cfg, const std::string& name, const std::string& html) {
  const std::string path = build_path("", cfg.report_dir, name, "");
  const Status written = write_whole_file(env, path, html, StreamMode::Binary);
  if (written) return true;
  Console(env.err()).printf("Unable to write the report \"%s\" -- %s\n", shown_path(env, path).c_str(),
                            written.message().c_str());
  return false;
}

std::string run_time_text(Env& env) {
  const LocalTime t = env.local_time(env.now());
  char run_time[32];
  std::snprintf(run_time, sizeof run_time, "%04d-%02d-%02d %02d:%02d", t.year, t.mon + 1, t.mday,
                t.hour, t.min);
  return run_time;
}

}  // namespace

void record_stopped_run(Env& env, const ReportSource& run, int status, const std::string& why) {
  if (run.cfg.report_dir.empty() || run.st.day_numbers[0].empty()) return;
  bool failed = false;
  static_cast<void>(update_history(env, run, run_time_text(env), status, failed, why));
}

bool write_report(Env& env, const ReportSource& run, int status) {
  const RunConfig& cfg = run.cfg;
  if (cfg.report_dir.empty()) return true;
  const std::string run_time = run_time_text(env);
  bool failed = false;
  if (!run.summary.changes.failure.empty()) {
    // The page would show no changes for a week that had some.
    Console(env.err()).printf("%s; the report shows no changes\n", run.summary.changes.failure.c_str());
    failed = true;
  }
  const std::vector<HistoryRun> history = update_history(env, run, run_time, status, failed);
  // A checking run has a page of its own: the issue's page stays as the
  // run that made the list left it.
  const bool checking = !makes_list(cfg.process_mode);
  const std::string checks = page_name(cfg, "checking");
  const std::string name = checking ? checks : page_name(cfg, run.st.day_numbers[0]);
  // The index points at the page only once the page is there.
  if (!write_page(env, cfg, name, report_page(run, history, run_time, status))) return false;
  std::vector<IndexLink> links;
  // A history that could not be read knows no earlier issue: the index then
  // points at this page, as it did before.
  const HistoryRun* issue = newest_issue(history);
  if (issue != nullptr)
    links.push_back({page_name(cfg, issue->issue), cfg.outfile_name + " issue " + issue->issue});
  if (checking || has_checking_runs(history))
    links.push_back({checks, cfg.outfile_name + ": the checking runs"});
  if (links.empty()) links.push_back({name, cfg.outfile_name + " issue " + run.st.day_numbers[0]});
  if (!write_page(env, cfg, "index.html", index_page(links))) return false;
  Console(env.out()).printf("Report \"%s\"\n", shown_path(env, build_path("", cfg.report_dir, name, "")).c_str());
  return !failed;
}

}  // namespace vx
