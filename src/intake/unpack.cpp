// Unpacking a received archive, whatever its format.
#include <string>

#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "intake/changed_upload.h"
#include "intake/receive_steps.h"
#include "intake/unusable_upload.h"
#include "platform/archive_format.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/entry_look.h"
#include "core/run_context.h"

namespace vx {

Result<Severity> unpack_received_archive(Run& run, const ArchiveFormat& format, const std::string& dir,
                                         const std::string& archive_path, const std::string& base) {
  // The archive may hold the sub-segment's own files (base.*) and nothing
  // else: one submitter's archive cannot bring in, or replace, another's
  // upload, and one that holds anything else is refused whole.
  const std::string shown = shown_path(run.env, archive_path);
  run.out().printf("Attempting to unpack archive \"%s\"\n", shown.c_str());
  const Result<FileStatus> before = status_at(run.env, archive_path);
  if (!before.ok()) return before.status();
  const UnpackResult result = run.env.unpack_archive(format, archive_path, dir, base + ".*");
  // One still being written is neither damaged nor whole: nothing of it is
  // taken (the format saw it change while it read it), and a failure is not
  // held against it.
  if (result.changed_while_read) return end_on_changed_upload(run.env, run.summary, archive_path);
  // An archive that this host failed on after the unpacking took it (its
  // members delivered, its directory not removed) is no longer where it was:
  // it has not changed, and the next run finishes what was begun.
  bool taken = false;
  if (result.is_host_fault()) {
    Result<EntryType> there = look_at(run.env, archive_path);
    if (!there.ok()) return there.status();
    taken = *there == EntryType::None;
  }
  if (!result.ok() && !taken) {
    if (Status same = check_upload_unchanged(run.env, run.summary, archive_path, before.value()); !same.ok())
      return same;
  }
  if (result.ok()) {
    const std::string name = shown_name(run.env, archive_path);  // as on disk, before it goes
    // The host's formats take the archive away with the members they move
    // on; what is still there is removed now.
    Result<EntryType> left = look_at(run.env, archive_path);
    if (!left.ok()) return left.status();
    if (*left != EntryType::None) {
      if (Status removed = remove_used_upload(run.env, archive_path); !removed.ok()) return removed;
    }
    note_received_via(run.summary, std::string(format.name()) + " archive " + name);
    return Severity::kNone;
  }
  if (result.is_host_fault()) {
    // This host's fault, not the submitter's: the run ends, the archive stays.
    const std::string& why = result.status.message();
    return set_aside_upload(run.env, run.cfg, run.st.day_numbers[0], archive_path, UploadFault::Local,
                            "Unable to unpack archive \"" + shown + "\" here" +
                                (why.empty() ? std::string() : " -- " + why) +
                                (taken ? "; the next run finishes its unpacking" : "; it is left where it is"));
  }
  run.err().printf("Unable to unpack archive \"%s\".  ", shown.c_str());
  std::string request = "Please resubmit it.";
  if (!result.sentence.empty()) {
    run.err().printf("%s\n", result.sentence.c_str());
    request = result.sentence + "  " + request;
  }
  set_current_file_name(run.st, run.env, archive_path);
  const std::string disk_name = archive_path.substr(last_component(archive_path));
  note_unusable(run.summary, run.env, run.cfg, SearchStep::NOT_UNPACKED, dir, archive_path, result.reason,
                "Unable to unpack archive \"" + disk_name + "\"." +
                    (result.sentence.empty() ? std::string() : "  " + result.sentence));
  if (Status told = send_failure_notice(run, "unpack archive", request.c_str()); !told.ok()) return told;
  // The upload is kept for the coordinator to look at, as a rejected file is.
  if (Status kept = set_aside_upload(run.env, run.cfg, run.st.day_numbers[0], archive_path, UploadFault::Submitter);
      !kept.ok())
    return kept;
  return Severity::kRejected;
}

}  // namespace vx
