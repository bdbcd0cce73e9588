#include <string>

#include "fileutil/paths.h"
#include "intake/receive_steps.h"
#include "output/archive.h"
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

}  // namespace vx
