#include <string>

#include "fileutil/paths.h"
#include "intake/receive_steps.h"
#include "output/archive.h"
#include "output/transfer.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/run_context.h"

namespace vx {

void unpack_received_archive(Run& run, const std::string& dir, const std::string& archive_path) {
  std::string wildcard = build_path("", dir, "*", "*");
  to_backslashes(wildcard);
  run.out().printf("Attempting to unpack archive \"%s\"\n", archive_path.c_str());
  if (run_command(run.env, "ARC", {"EW", archive_path, wildcard}) != 0) {
    run.err().printf("Unable to unpack archive \"%s\".  ", archive_path.c_str());
    set_current_file_name(run, archive_path);
    send_failure_notice(run, "unpack archive", "Please resubmit it.");
  }
  run.env.remove_file(archive_path);
}

void unpack_received_zip(Run& run, const std::string& dir, const std::string& archive_path) {
  run.out().printf("Attempting to unpack archive \"%s\"\n", archive_path.c_str());
  std::string why;
  if (run.env.unpack_zip(archive_path, dir, &why)) {
    run.env.remove_file(archive_path);
    return;
  }
  run.err().printf("Unable to unpack archive \"%s\".  %s\n", archive_path.c_str(), why.c_str());
  set_current_file_name(run, archive_path);
  const std::string request = why + "  Please resubmit it.";
  send_failure_notice(run, "unpack archive", request.c_str());
  // The upload is kept for the coordinator to look at, as a rejected file is.
  if (!run.cfg.badfiles_dir.empty()) {
    transfer_file(run, 0, archive_path, run.cfg.badfiles_dir, run.st.current_file_name);
  } else {
    run.env.remove_file(archive_path);
  }
}

}  // namespace vx
