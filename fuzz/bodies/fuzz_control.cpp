// A control file read as a run reads it, once, front to back: the
// statements (in a check's environment, which writes nothing), the own data
// behind DATA and the FILES table, the table checked before the run changes
// anything, then the own segment processed from the data in memory. What
// must hold:
// - a fault ends the run with 254 or 255 and a message, nothing else;
// - every line of the file is read once: the data's lines follow the
//   statements, the table's lines follow the data and the line that ended
//   it, and nothing is left behind the table;
// - the table check fails exactly when a table line is faulty, and names
//   that line's place.
#include <cstring>
#include <vector>
#include <memory>
#include <string>

#include "core/entry_state.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "config/control_file.h"
#include "config/control_reader.h"
#include "fuzz/bodies/fuzz_bodies.h"
#include "intake/table_line.h"
#include "core/text_lines.h"
#include "intake/walk.h"
#include "msg/messages.h"
#include "nodelist/source.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "check/check_env.h"
#include "run/run_abort.h"

namespace vx::fuzz {

namespace {

bool control_abort_code_ok(const FatalAbort& abort) {
  return (abort.code == 254 || abort.code == 255) && !abort.message.empty();
}

// The end of the run that a failure makes.
FatalAbort control_abort_of(const Status& failure) {
  return FatalAbort{exit_code(exit_status_of(failure)), failure.message()};
}

// The first faulty table line, or null.
const ControlLine* control_first_fault(Run& run, const std::vector<ControlLine>& table) {
  TableLine line;
  for (const ControlLine& text : table) {
    if (text.too_long) return &text;
    if (read_table_line(text.text, run.cfg.make_kind, line) && line.error != TableLineError::kOk) return &text;
  }
  return nullptr;
}

long control_count_lines(const std::string& text) {
  long lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

}  // namespace

std::string check_control_input(const std::uint8_t* data, std::size_t size) {
  MemoryStream out;
  MemoryStream err;
  std::unique_ptr<Env> host = make_posix_env(&out, &err);
  CheckEnv env(*host);  // no file is made, written or removed
  auto run = std::make_unique<Run>(env);
  run->st.current_file_name = "CONTROL.CTL";
  run->st.control_label = "CONTROL.CTL";
  MemoryStream control(StreamMode::Text, std::string(reinterpret_cast<const char*>(data), size));
  ControlReader reader(control);

  Result<ControlEnd> ended = read_control_file({run->env, run->cfg, run->st}, reader);
  if (!ended.ok()) {
    const FatalAbort abort = control_abort_of(ended.status());
    return control_abort_code_ok(abort) ? "" : "the statements ended the run with " + std::to_string(abort.code);
  }
  if (run->cfg.message_flags != 0) {
    if (const Status s = init_messages(run->env, run->cfg, run->messages); !s.ok()) {
      const FatalAbort abort = control_abort_of(s);
      return control_abort_code_ok(abort) ? "" : "the statements ended the run with " + std::to_string(abort.code);
    }
  }
  const ControlEnd end = ended.value();
  const long statements = reader.line_number();
  if (Status rest = read_control_rest(run->st, reader, end); !rest.ok()) {
    const FatalAbort abort = control_abort_of(rest);
    return "reading the rest ended the run with " + std::to_string(abort.code) + ": " + abort.message;
  }
  std::string rest;
  bool too_long = false;
  if (end != ControlEnd::kEof && reader.next_line(rest, kControlLineMax, too_long))
    return "a line was left behind the table";

  const std::vector<ControlLine>& table = run->st.table_lines;
  const long data_lines = control_count_lines(run->st.own_data);
  if (end != ControlEnd::kData && (data_lines != 0 || run->st.own_data_line != 0))
    return "own data without a DATA statement";
  if (end == ControlEnd::kData && run->st.own_data_line != statements + 1)
    return "the data does not begin behind the DATA line";
  // Behind the data its last line and the line that ended it (FILES).
  const long table_start = end == ControlEnd::kData ? statements + data_lines + 2 : statements + 1;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].number != table_start + static_cast<long>(i))
      return "table line " + std::to_string(i) + " is numbered " + std::to_string(table[i].number);
  }
  if (end == ControlEnd::kEof && !table.empty()) return "a table without a FILES statement";

  const ControlLine* faulty = control_first_fault(*run, table);
  std::string check_message;
  if (const Status checked = check_submission_table(run->cfg, run->st, table); !checked.ok()) {
    if (exit_status_of(checked) != ExitStatus::kUsage || checked.message().empty())
      return "the table check ended the run with " + std::to_string(exit_code(exit_status_of(checked)));
    check_message = checked.message();
  }
  if (faulty == nullptr && !check_message.empty()) return "the table check failed on a table the walk takes";
  if (faulty != nullptr) {
    const std::string place = "CONTROL.CTL:" + std::to_string(faulty->number) + ": ";
    if (check_message.compare(0, place.size(), place) != 0)
      return "the table check says \"" + check_message + "\", not of line " + std::to_string(faulty->number);
    return "";
  }

  if (end == ControlEnd::kData) {
    MemoryStream input(StreamMode::Binary, run->st.own_data);
    MemoryStream list;
    MemoryStream merge;
    std::uint16_t crc = 0;
    SourceOptions options;
    options.first_line = run->st.own_data_line;
    try {
      static_cast<void>(or_abort(process_source(run->env, run->cfg, run->hierarchy,
                                                {run->st.shown_file(), run->cfg.make_kind, run->cfg.make_number}, input,
                                                {&list, nullptr, &merge, nullptr, crc}, options)));
    } catch (const FatalAbort& abort) {
      return control_abort_code_ok(abort) ? "" : "the own segment ended the run with " + std::to_string(abort.code);
    }
  }
  return "";
}

}  // namespace vx::fuzz
