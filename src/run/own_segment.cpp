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
#include "run/run_abort.h"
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
  if (st.control_end == ControlEnd::kData && st.own_data_in_file) {
    if (!st.control_file->seek(st.own_data_start))
      fatal_abort(ExitStatus::kFileFault, "Read error on \"%s\" -- %s", st.shown_file().c_str(),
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
  if (st.control_end == ControlEnd::kData) {
    st.master_input = std::make_unique<MemoryStream>(StreamMode::Binary, std::move(st.own_data));
    st.own_data.clear();
    options.first_line = st.own_data_line;
    return st.master_input.get();
  }
  if (cfg.master_input_file.empty()) return nullptr;
  st.work_path = build_path("", cfg.master_dir, cfg.master_input_file, "");
  Status opened;
  st.master_input = run.env.open(st.work_path, Access::Read, StreamMode::Text, opened);
  if (!st.master_input) fatal_abort(ExitStatus::kFileFault, "Unable to open \"%s\" for %s\n",
                                    shown_path(run.env, st.work_path).c_str(), "Input");
  return st.master_input.get();
}

}  // namespace

void process_own_segment(Run& run) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  st.merge_out = or_abort(begin_merge(run.env, cfg, st.day_numbers, run.merge));

  // Reports errors in the coordinator's own data to the coordinator; the
  // message is kept only when the segment has a fault.
  if (cfg.test_switch == 0 && (cfg.message_flags & MSG_SELF) != 0) {
    st.notify_flags = MSG_ON << 4;
    NetAddress self = cfg.own_address;
    st.message_out = or_abort(open_message(run.env, cfg, run.messages, self, st.current_file_name, st.notify_flags));
  }

  st.run_result = Severity::kNone;
  run.summary.place = {cfg.own_address.zone, cfg.own_address.net};
  run.summary.detailed = !cfg.report_dir.empty();
  SourceOptions options;
  options.detailed = run.summary.detailed;
  options.place = run.summary.place;
  OwnDataStream* guessed = nullptr;
  if (Stream* input = own_segment_input(run, options, guessed)) {
    const SourceResult own =
        or_abort(process_source(run.env, cfg, run.hierarchy, {st.shown_file(), cfg.make_kind, cfg.make_number}, *input,
                                {st.list_out(), nullptr, st.merge_out, st.message_out, st.list_crc}, options));
    count_source(own, run.summary, st);
    st.run_result = own.severity;
  }
  if (guessed != nullptr) settle_table_behind_data(run, *guessed);
  or_abort(close_message(run.env, run.messages, run.summary, st.run_result));
  st.message_out = nullptr;

  if (st.run_result != Severity::kNone) fatal_abort(ExitStatus::kUsage, "Fatal error in %s", st.shown_file().c_str());
}

}  // namespace vx
