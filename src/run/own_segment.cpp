// The coordinator's own segment: merge begun, self-notification, the segment
// from the control file's data stream or the master input file.
#include "config/own_data_stream.h"
#include "fileutil/shown_path.h"
#include "fileutil/paths.h"
#include "merge/merge.h"
#include "msg/messages.h"
#include "nodelist/source.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "platform/stream.h"
#include "run/own_data_table.h"
#include "run/run_steps.h"

namespace vx {

namespace {

// The stream that holds the own segment, or null when there is none: the
// data read with the control file, or the master input file. The data's
// lines are numbered as lines of the control file. Data whose end was
// guessed is read to where it really ends (*guessed).
Stream* own_segment_input(Run& run, SourceOptions& options, OwnDataStream*& guessed) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  if (st.control_end == CONTROL_END_DATA && st.own_data_in_file) {
    if (!st.control_file->seek(st.own_data_start))
      fatal_abort(ExitStatus::kFileFault, 1, "Read error on \"%s\" -- %s", st.shown_file().c_str(),
                  st.control_file->error_text().c_str());
    if (st.own_data_end_guessed) {
      auto data = std::make_unique<OwnDataStream>(*st.control_file, st.own_data_line);
      guessed = data.get();
      st.master_input = std::move(data);
    } else {
      st.master_input = std::make_unique<StreamSection>(*st.control_file, st.own_data_end);
    }
    options.first_line = st.own_data_line;
    return st.master_input.get();
  }
  if (st.control_end == CONTROL_END_DATA) {
    st.master_input = std::make_unique<MemoryStream>(StreamMode::Binary, std::move(st.own_data));
    st.own_data.clear();
    options.first_line = st.own_data_line;
    return st.master_input.get();
  }
  if (cfg.master_input_file.empty()) return nullptr;
  st.work_path = build_path("", cfg.master_dir, cfg.master_input_file, "");
  st.master_input = run.env.open(st.work_path, Access::Read, StreamMode::Text);
  if (!st.master_input) fatal_abort(ExitStatus::kFileFault, 1, "Unable to open \"%s\" for %s\n", shown_path(run.env, st.work_path).c_str(), "Input");
  return st.master_input.get();
}

}  // namespace

void process_own_segment(Run& run) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  st.merge_out = begin_merge(run);

  // Reports errors in the coordinator's own data to the coordinator; the
  // message is kept only when the segment has a fault.
  if (cfg.test_switch == 0 && (cfg.message_flags & MSG_SELF) != 0) {
    st.notify_flags = MSG_ON << 4;
    NetAddress self = cfg.own_address;
    st.message_out = open_message(run, self);
  }

  st.run_result = Severity::kNone;
  run.summary.place = {cfg.own_address.zone, cfg.own_address.net};
  run.summary.detailed = !cfg.report_dir.empty();
  SourceOptions options;
  OwnDataStream* guessed = nullptr;
  if (Stream* input = own_segment_input(run, options, guessed)) {
    st.run_result = process_source(run, cfg.make_kind, cfg.make_number, *input,
                                   {st.list_out(), nullptr, st.merge_out, st.message_out, st.list_crc}, options);
  }
  if (guessed != nullptr) settle_table_behind_data(run, *guessed);
  st.message_out = close_message(run, st.run_result);

  if (st.run_result != Severity::kNone) fatal_abort(ExitStatus::kUsage, 1, "Fatal error in %s", st.shown_file().c_str());
}

}  // namespace vx
