/*
 * Compares an upload's status after reading with the one taken before and, when they differ,
 * records a decision and a notice in the run summary and returns the fault that ends the run.
 */
#include "intake/changed_upload.h"

#include <string>

#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_summary.h"
#include "core/upload_decision.h"
#include "fileutil/shown_path.h"
#include "intake/receive_steps.h"
#include "intake/upload_choice.h"

namespace vx {

Status end_on_changed_upload(Env& env, RunSummary& summary, const std::string& path) {
  const std::string name = upper_file_name(path);
  const char* const rest = "changed while it was read: it is left where it is for the next run, and nothing is published";
  summary.upload_decisions.push_back({UploadDecision::CHANGED_WHILE_READ, name, {}, 0});
  note_notice(summary, "\"" + name + "\" " + rest);
  return fault(ExitStatus::kFileFault, "\"%s\" %s", shown_path(env, path).c_str(), rest);
}

Status check_upload_unchanged(Env& env, RunSummary& summary, const std::string& path, const FileStatus& before) {
  Result<FileStatus> now = status_at(env, path);
  // A look that fails ends the run with its own reason, and no changed-upload decision is recorded
  // for it.
  if (!now.ok()) return now.status();
  if (!upload_unchanged(before, *now)) return end_on_changed_upload(env, summary, path);
  return Status();
}

}  // namespace vx
