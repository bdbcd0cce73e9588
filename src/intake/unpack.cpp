#include <string>

#include "fileutil/shown_path.h"
#include "fileutil/paths.h"
#include "intake/receive_steps.h"
#include "intake/unusable_upload.h"
#include "output/archive.h"
#include "platform/archiver.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/run_context.h"

namespace vx {

namespace {

// The status of a program that could not be started, or of a run_command
// that could not even be asked (no memory).
constexpr int kArchiverNotStarted = 127;

}  // namespace

void unpack_received_archive(Run& run, const std::string& dir, const std::string& archive_path,
                             const std::string& base) {
  // The archive may hold the sub-segment's own files (base.*) and nothing
  // else: one submitter's archive cannot bring in, or replace, another's
  // upload, and one that holds anything else is refused whole.
  std::string wildcard = build_path("", dir, base, "*");
  to_backslashes(wildcard);
  run.out().printf("Attempting to unpack archive \"%s\"\n", shown_path(run.env, archive_path).c_str());
  const int status = run_command(run.env, "ARC", {"EW", archive_path, wildcard});
  const std::string refusal = status == UNPACK_FOREIGN_MEMBER ? run.env.last_error() : std::string();
  if (status == 0) {
    remove_used_upload(run, archive_path);
    note_received_via(run, "ARC archive " + upper_file_name(archive_path));
    return;
  }
  if (status < 0 || status == kArchiverNotStarted || status == UNPACK_LOCAL_FAULT) {
    // This host's fault, not the submitter's: the run ends, the archive stays.
    const std::string why = status == UNPACK_LOCAL_FAULT ? run.env.last_error() : std::string();
    set_aside_upload(run, archive_path, UploadFault::Local,
                     "Unable to unpack archive \"" + shown_path(run.env, archive_path) + "\" here" +
                         (why.empty() ? std::string() : " -- " + why) + "; it is left where it is");
  }
  run.err().printf("Unable to unpack archive \"%s\".  ", shown_path(run.env, archive_path).c_str());
  std::string request = "Please resubmit it.";
  std::string reason = "the archiver failed";
  if (status == UNPACK_OVER_LIMIT) {
    reason = "too many files or too large";
    request = "It holds more than " + std::to_string(kUnpackMaxMembers) + " files or more than " +
              std::to_string(kUnpackMaxBytes / (1024 * 1024)) + " MB.  " + request;
    run.err().printf("It holds more than %lld files or more than %lld MB.\n", kUnpackMaxMembers,
                     kUnpackMaxBytes / (1024 * 1024));
  } else if (status == UNPACK_NAME_TWICE) {
    reason = "a file name twice";
    request = "It holds a file name twice.  " + request;
    run.err().printf("It holds a file name twice.\n");
  } else if (status == UNPACK_NOTHING_TAKEN) {
    reason = "no new file " + base + ".*";
    request = "It holds no new file " + base + ".*.  " + request;
    run.err().printf("It holds no new file %s.*.\n", base.c_str());
  } else if (status == UNPACK_FOREIGN_MEMBER) {
    request = refusal + "  " + request;
    run.err().printf("%s\n", refusal.c_str());
  }
  set_current_file_name(run, archive_path);
  note_unusable(run, SearchStep::NOT_UNPACKED, dir, archive_path, reason);
  send_failure_notice(run, "unpack archive", request.c_str());
  set_aside_upload(run, archive_path, UploadFault::Submitter);
}

void unpack_received_zip(Run& run, const std::string& dir, const std::string& archive_path,
                         const std::string& base) {
  run.out().printf("Attempting to unpack archive \"%s\"\n", shown_path(run.env, archive_path).c_str());
  std::string why;
  std::string host_fault;
  if (run.env.unpack_zip(archive_path, dir, base + ".*", &why, &host_fault)) {
    remove_used_upload(run, archive_path);
    note_received_via(run, "ZIP archive " + upper_file_name(archive_path));
    return;
  }
  if (!host_fault.empty()) {
    // This host's fault, not the submitter's: the run ends, the archive stays.
    set_aside_upload(run, archive_path, UploadFault::Local,
                     "Unable to unpack archive \"" + shown_path(run.env, archive_path) + "\" here -- " +
                         host_fault + "; it is left where it is");
  }
  run.err().printf("Unable to unpack archive \"%s\".  %s\n", shown_path(run.env, archive_path).c_str(), why.c_str());
  set_current_file_name(run, archive_path);
  note_unusable(run, SearchStep::NOT_UNPACKED, dir, archive_path, why);
  const std::string request = why + "  Please resubmit it.";
  send_failure_notice(run, "unpack archive", request.c_str());
  // The upload is kept for the coordinator to look at, as a rejected file is.
  set_aside_upload(run, archive_path, UploadFault::Submitter);
}

}  // namespace vx
