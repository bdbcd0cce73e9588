#include <memory>
#include <string>

#include "fileutil/paths.h"
#include "intake/receive.h"
#include "intake/receive_steps.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/run_context.h"

namespace vx {

namespace {

bool same_path(const std::string& a, const std::string& b) {
  std::string ua = a;
  std::string ub = b;
  return normalize_path(ua) == normalize_path(ub);
}

}  // namespace

bool apply_received_difference(Run& run, const std::string& dir, const std::string& diff_path,
                               const std::string& base) {
  run.out().printf("Attempting to apply difference file \"%s\"\n", diff_path.c_str());
  const std::string out_path = build_path("", dir, base, run.st.day_numbers[0]);
  // A usable file of the result's name would have been found before the
  // difference file; one that is there now is left alone for its name (a
  // letter-case twin), or is a directory. Writing the result would replace
  // it or end the run, so the difference file counts as not applicable.
  const bool name_taken = run.env.entry_type(out_path) != EntryType::None;
  bool applied = false;
  for (int k = 0; k < 3 && !applied && !name_taken; ++k) {
    const std::string issue = replace_extension(base, run.st.day_numbers[k]);
    int stage = SOURCE_MAILFILES;
    for (;;) {
      std::unique_ptr<Stream> input;
      std::string base_path;
      int source = find_submission(run, input, issue, base_path, stage, false);
      if (source <= SOURCE_NONE) break;
      stage = source;
      // Never write the new file over the issue it is made from.
      if (same_path(base_path, out_path)) continue;
      if (apply_difference_file(run.env, std::move(input), diff_path, out_path) == 0) {
        applied = true;
        break;
      }
    }
  }
  run.env.remove_file(diff_path);
  if (!applied) {
    run.out().printf("Unable to apply difference file \"%s\".  ", diff_path.c_str());
    set_current_file_name(run, diff_path);
    send_failure_notice(run, "apply difference file", "Please submit your full update file.");
  }
  return applied;
}

}  // namespace vx
