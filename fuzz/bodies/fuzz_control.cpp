// A control file read as a run reads it: the statements (in a check's
// environment, which writes nothing), the FILES table checked before the run
// changes anything, the own segment from the DATA stream, and the table as
// the walk then reads it. What must hold:
// - a fault ends the run with 254 or 255 and a message, nothing else;
// - the table check leaves the control file where it was;
// - the table check fails exactly when the walk, reading on where the own
//   segment's processing stopped, would meet a faulty table line (the two
//   find the end of the DATA stream each in their own way).
#include <cstring>
#include <memory>
#include <string>

#include "core/entry_state.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "config/control_file.h"
#include "fuzz/bodies/fuzz_bodies.h"
#include "intake/table_line.h"
#include "core/text_lines.h"
#include "intake/walk.h"
#include "nodelist/source.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "run/check_env.h"

namespace vx::fuzz {

namespace {

bool control_abort_code_ok(const FatalAbort& abort) {
  return (abort.code == 254 || abort.code == 255) && !abort.message.empty();
}

// Whether the walk meets a faulty table line from where the stream stands.
bool control_walk_meets_fault(Run& run, Stream& control) {
  if (!control.is_open()) return false;
  std::string text;
  bool too_long = false;
  TableLine line;
  while (read_whole_line(control, text, kControlLineMax, too_long)) {
    if (too_long) return true;
    if (read_table_line(text, run.cfg.make_kind, line) && line.error != TABLE_LINE_OK) return true;
  }
  return false;
}

}  // namespace

std::string check_control_input(const std::uint8_t* data, std::size_t size) {
  MemoryStream out;
  MemoryStream err;
  std::unique_ptr<Env> host = make_posix_env(&out, &err);
  CheckEnv env(*host);  // no file is made, written or removed
  auto run = std::make_unique<Run>(env);
  run->st.current_file_name = "CONTROL.CTL";
  MemoryStream control(StreamMode::Text, std::string(reinterpret_cast<const char*>(data), size));

  int end = CONTROL_END_EOF;
  try {
    end = read_control_file(*run, control);
  } catch (const FatalAbort& abort) {
    return control_abort_code_ok(abort) ? "" : "the statements ended the run with " + std::to_string(abort.code);
  }
  if (end != CONTROL_END_EOF && end != CONTROL_END_DATA && end != CONTROL_END_FILES)
    return "the statements ended with " + std::to_string(end);
  if (end == CONTROL_END_EOF) return "";

  const long long start = control.tell();
  bool check_failed = false;
  try {
    check_submission_table(*run, end, &control);
  } catch (const FatalAbort& abort) {
    if (abort.code != 255 || abort.message.empty())
      return "the table check ended the run with " + std::to_string(abort.code);
    check_failed = true;
  }
  if (!check_failed && control.tell() != start) return "the table check moved the control file";
  static_cast<void>(control.seek(start));  // a memory stream seeks anywhere

  int control_end = end;
  if (end == CONTROL_END_DATA) {
    MemoryStream list;
    MemoryStream merge;
    std::uint16_t crc = 0;
    int severity = 0;
    try {
      severity = process_source(*run, run->cfg.make_kind, run->cfg.make_number, control, &list, nullptr, &merge,
                                nullptr, crc, control_end);
    } catch (const FatalAbort& abort) {
      return control_abort_code_ok(abort) ? "" : "the own segment ended the run with " + std::to_string(abort.code);
    }
    if (severity != 0) return "";  // the run ends with the fault of its own data
    if ((control_end == CONTROL_END_FILES) != control.is_open())
      return "the own segment left the control file open at its end, or closed it at FILES";
  }
  const bool walk_fault = control_walk_meets_fault(*run, control);
  if (walk_fault && !check_failed) return "the walk meets a faulty table line that the table check passed";
  if (!walk_fault && check_failed) return "the table check failed on a table the walk takes";
  return "";
}

}  // namespace vx::fuzz
