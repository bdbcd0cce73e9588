/*
 * Settles what happens to an upload file once its use is decided, and reports failures as a Status
 * for the caller to pass on. set_aside_upload takes files that cannot be used and hands them to
 * file_as_bad when a bad-file directory is set. remove_used_upload deletes one whose content has
 * been taken.
 */
#include "intake/unusable_upload.h"
#include "fileutil/shown_path.h"

#include "fileutil/paths.h"
#include "output/transfer.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/fatal.h"
#include "core/run_config.h"

namespace vx {

Status set_aside_upload(Env& env, const RunConfig& cfg, const std::string& day_number, const std::string& path,
                        UploadFault fault, const std::string& reason) {
  // The parameter hides the function fault, hence the vx:: in front. Passing reason through "%s"
  // keeps a percent sign in it from being read as a conversion.
  if (fault == UploadFault::Local) return vx::fault(ExitStatus::kFileFault, "%s", reason.c_str());
  if (cfg.badfiles_dir.empty()) {
    // One that stays is refused again, and said so, by the next run.
    env.remove_file(path).ignore();
    return Status();
  }
  // Only this copy is normalized; the move needs path as it was given.
  std::string name = path.substr(last_component(path));
  normalize_path(name);
  return file_as_bad(env, cfg, day_number, path, name);
}

Status file_as_bad(Env& env, const RunConfig& cfg, const std::string& day_number, const std::string& path,
                   const std::string& name) {
  const std::string& bad = cfg.badfiles_dir;
  const Result<std::string> found = free_name_in(env, day_number, bad, name);
  if (!found.ok()) return found.status();
  const std::string free = found.value();
  const std::string usual = dated_name(name, day_number);
  if (free != usual)
    Console(env.out()).printf("Keeping the older \"%s\" in \"%s\": this one is filed as \"%s\"\n", usual.c_str(),
                              shown_path(env, bad).c_str(), free.c_str());
  return transfer_file(env, day_number, Transfer::Move, path, bad, free);
}

Status remove_used_upload(Env& env, const std::string& path) {
  // Unlike the removal in set_aside_upload, a failure here is returned.
  const Status removed = env.remove_file(path);
  if (!removed)
    return fault(ExitStatus::kFileFault, "Unable to remove %s -- %s", shown_path(env, path).c_str(),
                 removed.message().c_str());
  return Status();
}

}  // namespace vx
