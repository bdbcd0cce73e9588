#include "run/own_data_table.h"

#include "config/control_reader.h"
#include "config/own_data_stream.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "intake/walk.h"
#include "platform/stream.h"
#include "run/run_abort.h"

namespace vx {

namespace {

[[noreturn]] void read_failed(RunState& st, Stream& in) {
  fatal_abort(ExitStatus::kFileFault, "Read error on \"%s\" -- %s", st.shown_file().c_str(), in.error_text().c_str());
}

}  // namespace

void check_table_before_data(Run& run) {
  RunState& st = run.st;
  const Status checked = check_submission_table(run.cfg, st, st.table_lines);
  if (checked.ok() || !st.own_data_end_guessed) {
    or_abort(checked);
    return;
  }
  // A faulty line behind a guessed end: the table is found exactly, the data
  // read through for its end, so that the run ends on the right line.
  Stream& in = *st.control_file;
  if (!in.seek(st.own_data_start)) read_failed(st, in);
  ControlReader reader(in, st.own_data_line - 1);
  OwnData data;
  const bool table = read_own_data(reader, data);
  if (in.error()) read_failed(st, in);
  st.own_data_end = data.end;
  st.own_data_end_guessed = false;
  st.table_lines.clear();
  if (table) st.table_lines = read_table_lines(reader);
  if (in.error()) read_failed(st, in);
  or_abort(check_submission_table(run.cfg, st, st.table_lines));
}

void settle_table_behind_data(Run& run, OwnDataStream& data) {
  RunState& st = run.st;
  if (!st.own_data_end_guessed) return;
  st.own_data_end_guessed = false;
  data.read_to_end();
  if (st.control_file->error()) read_failed(st, *st.control_file);
  if (data.end() == st.own_data_end) {
    const long shift = data.line_number() - st.own_data_end_line;
    for (ControlLine& line : st.table_lines) line.number += shift;
    return;
  }
  // The data ended elsewhere than at the line guessed: the table is what
  // follows its real end.
  st.own_data_end = data.end();
  st.table_lines.clear();
  if (data.end() >= 0) {
    Stream& in = *st.control_file;
    ControlReader reader(in, data.line_number());
    st.table_lines = read_table_lines(reader);
    if (in.error()) read_failed(st, in);
  }
  or_abort(check_submission_table(run.cfg, st, st.table_lines));
}

}  // namespace vx
