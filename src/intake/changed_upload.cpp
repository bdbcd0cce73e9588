#include "intake/changed_upload.h"

#include <string>

#include "core/fatal.h"
#include "core/run_context.h"
#include "core/upload_decision.h"
#include "fileutil/shown_path.h"
#include "intake/receive_steps.h"
#include "intake/upload_choice.h"

namespace vx {

FileStatus upload_status(Run& run, const std::string& path) {
  FileStatus st;
  if (const Status looked = run.env.file_status(path, st); !looked)
    fatal_abort(ExitStatus::kFileFault, 1, "Unable to look at %s -- %s", shown_path(run.env, path).c_str(),
                looked.message().c_str());
  return st;
}

void end_on_changed_upload(Run& run, const std::string& path) {
  const std::string name = upper_file_name(path);
  const char* const rest = "changed while it was read: it is left where it is for the next run, and nothing is published";
  run.summary.upload_decisions.push_back({UploadDecision::CHANGED_WHILE_READ, name, {}, 0});
  note_notice(run, "\"" + name + "\" " + rest);
  fatal_abort(ExitStatus::kFileFault, 1, "\"%s\" %s", shown_path(run.env, path).c_str(), rest);
}

void check_upload_unchanged(Run& run, const std::string& path, const FileStatus& before) {
  if (!upload_unchanged(before, upload_status(run, path))) end_on_changed_upload(run, path);
}

}  // namespace vx
