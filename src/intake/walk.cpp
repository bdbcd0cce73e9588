#include "intake/walk.h"

#include <cstring>
#include <memory>
#include <string>

#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "intake/changed_upload.h"
#include "intake/receipts_sent.h"
#include "intake/receive.h"
#include "intake/table_line.h"
#include "intake/unusable_upload.h"
#include "intake/upload_choice.h"
#include "output/transfer.h"
#include "msg/messages.h"
#include "nodelist/entry_fields.h"
#include "nodelist/entry_kind.h"
#include "nodelist/source.h"
#include "output/cleanup.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/fatal.h"
#include "core/entry_state.h"
#include "core/run_context.h"
#include "core/text_lines.h"
#include "config/control_file.h"

namespace vx {

namespace {

struct WalkStreams {
  Stream* list_out;
  Stream* comments_out;
  Stream* merge_out;
  std::uint16_t& list_crc;
  ReceiptsSent& receipts;
};

// The outcome of the search for one sub-segment.
struct Search {
  int source = SOURCE_NONE;
  Severity severity = Severity::kNone;  // of the file taken
  Severity worst = Severity::kNone;     // of every file taken in or set aside on the way
  std::string found_path;
};

// The generation (0 this week's, 1 last week's, 2 the week before) of a file
// found in a kept directory under a generic table name; -1 otherwise.
int kept_week(const RunState& st, const std::string& table_name, const std::string& found_path) {
  if (get_extension(nullptr, table_name) != 0) return -1;
  std::string ext;
  get_extension(&ext, found_path);
  for (int k = 0; k < 3; ++k)
    if (ext == st.day_numbers[static_cast<std::size_t>(k)]) return k;
  return -1;
}

// Notes what processing the file found in the search step gave.
void note_processed(RunSummary& summary, SearchStep& step, FaultRecorder& recorder, Severity severity) {
  step.severity = severity;
  for (RecordedFault& fault : recorder.faults) {
    if (fault.severity == Severity::kRefused) ++step.refused;
    if (fault.severity == Severity::kRejected && step.reason.empty()) step.reason = fault.message;
    fault.file_rejected = severity == Severity::kRejected;
    summary.faults.push_back(std::move(fault));
  }
  if (severity == Severity::kRejected && step.reason.empty()) step.reason = "fatal errors";
}

const char* console_name(int kind) {
  // Other values, such as the -1 of an unmatched type word, print as an empty name instead of
  // indexing the table.
  return kind >= 0 && kind <= 5 ? list_type_names[kind] : "";
}

// Sets the notify address and flags for a checked table line.
void set_notification(RunState& st, const RunConfig& cfg, const TableLine& line) {
  const int kind = line.kind;
  const int number = line.scan.number;
  if (kind == ENTRY_ZONE || kind == ENTRY_REGION || kind == ENTRY_HOST) {
    // A zone, region or net is reached at its coordinator: number/0, and a
    // zone's in that zone (zone 1 at 1:1/0).
    st.notify_address.net = number;
    st.notify_address.node = 0;
  } else if (cfg.make_kind == ENTRY_HUB || cfg.make_kind == ENTRY_NODE) {
    st.notify_flags = 0;  // no receipt unless the line names an address
  } else {
    st.notify_address.net = cfg.make_number;
    st.notify_address.node = number;
  }
  if (line.scan.fields == 4) {
    st.notify_address = line.address;
    st.notify_flags = cfg.message_flags & 0xFF;
  } else {
    st.notify_address.zone = kind == ENTRY_ZONE ? number : cfg.own_address.zone;
  }
}

// The submitter's receipt for the file found, begun; null when the line's
// notices write none.
Result<Stream*> begin_receipt(Run& run) {
  Result<Stream*> opened = open_message(run.env, run.cfg, run.messages, run.st.notify_address,
                                        run.st.current_file_name, run.st.notify_flags);
  if (opened.ok() && opened.value() != nullptr)
    opened.value()->emitf("Your nodelist update, %s, has been received", run.st.shown_file().c_str());
  return opened;
}

// Finds the sub-segment and processes it; a rejected file is filed as bad and
// the search goes on with the next directory.
Result<Search> search_and_process(Run& run, const TableLine& line, std::string& table_name,
                                  WalkStreams& streams) {
  Search s;
  const bool received_only = !makes_list(run.cfg.process_mode) && streams.merge_out == nullptr;
  int stage = SOURCE_NONE;
  for (;;) {
    std::unique_ptr<Stream> input;
    s.found_path.clear();
    Result<SubmissionSearch> found = find_submission(run, input, table_name, s.found_path, stage, received_only);
    if (!found.ok()) return found.status();
    s.source = found->source;
    s.worst = worse(s.worst, found->set_aside);
    normalize_path(table_name);
    normalize_path(s.found_path);
    if (s.source == SOURCE_NONE || s.source == SOURCE_ERROR) return s;

    run.out().printf("Processing %-8s%5d -- file %s\n", console_name(line.kind),
                     line.scan.number, shown_path(run.env, s.found_path).c_str());
    Stream* message = nullptr;
    const bool received = s.source == SOURCE_UPLOADS || s.source == SOURCE_MAILFILES;
    // An upload that stays where it lies is told of once, not by every
    // checking run that finds it there again, nor by the run that takes it.
    const std::string identity = received && receipts_remembered(run.env, run.cfg, streams.receipts)
                                     ? upload_identity(run.env, s.found_path)
                                     : "";
    const bool told = told_before(streams.receipts, identity);
    if (run.st.notify_flags != 0 && received && !told) {
      Result<Stream*> opened = begin_receipt(run);
      if (!opened.ok()) return opened.status();
      message = opened.value();
    }
    SearchStep step;
    step.source = s.source;
    step.file = run.st.shown_file();  // the name on disk
    step.via = std::move(run.summary.pending_via);
    run.summary.pending_via.clear();
    if (s.source == SOURCE_UPDATE || s.source == SOURCE_MASTER)
      step.week = kept_week(run.st, table_name, s.found_path);
    FaultRecorder recorder(run.st.current_file_name);
    Stream* comments = s.source == SOURCE_MASTER ? nullptr : streams.comments_out;
    SourceOptions options;
    options.needs_entry = true;
    options.faults = &recorder;
    options.detailed = run.summary.detailed;
    options.place = run.summary.place;
    const Result<SourceResult> processed =
        process_source(run.env, run.cfg, run.hierarchy, {run.st.shown_file(), line.kind, line.scan.number}, *input,
                       {streams.list_out, comments, streams.merge_out, message, streams.list_crc}, options);
    if (!processed.ok()) return processed.status();
    count_source(*processed, run.summary, run.st);
    s.severity = processed->severity;
    step.entries = processed->accepted.total;
    input.reset();
    if (received) {
      if (Status same = check_upload_unchanged(run.env, run.summary, s.found_path, found->status); !same.ok())
        return same;
    }
    note_processed(run.summary, step, recorder, s.severity);
    if (TableOutcome* outcome = run.summary.current()) outcome->steps.push_back(std::move(step));
    s.worst = worse(s.worst, s.severity);
    if (s.severity != Severity::kRejected) {
      if (!identity.empty() && leaves_uploads(run.cfg)) streams.receipts.now.push_back(identity);
      return s;
    }
    if (Status m = close_message(run.env, run.messages, run.summary, Severity::kRejected); !m.ok()) return m;
    if (Status filed = set_aside_upload(run.env, run.cfg, run.st.day_numbers[0], s.found_path, UploadFault::Submitter);
        !filed.ok())
      return filed;
    stage = s.source;
  }
}

bool same_walk_path(const std::string& a, const std::string& b) {
  // Compared on copies, since normalize_path changes its argument.
  std::string ua = a;
  std::string ub = b;
  return normalize_path(ua) == normalize_path(ub);
}

// Files the accepted update away by where it was found.
Status file_away(Run& run, const TableLine& line, const std::string& table_name, const Search& s) {
  const RunConfig& cfg = run.cfg;
  const bool processing = makes_list(cfg.process_mode);
  switch (s.source) {
    case SOURCE_NONE:
      if (TableOutcome* outcome = run.summary.current()) outcome->found_none = true;
      if (processing) {
        // After a file that was rejected or not used, none other was found.
        const TableOutcome* outcome = run.summary.current();
        const bool after_refusal = outcome != nullptr && !outcome->steps.empty();
        run.out().printf("No %sfile found for %s %d file %s\n", after_refusal ? "other " : "",
                         console_name(line.kind), line.scan.number, table_name.c_str());
      }
      break;
    case SOURCE_UPLOADS:
    case SOURCE_MAILFILES:
      // A checking run files an accepted update into the update directory;
      // without one it stays where it is, for the next run to take.
      if (leaves_uploads(run.cfg)) {
        if (Status m = close_message(run.env, run.messages, run.summary, s.severity); !m.ok()) return m;
        run.out().printf("Leaving \"%s\" where it is: a checking run without an UPDATE directory\n",
                         shown_path(run.env, s.found_path).c_str());
        break;
      }
      if (s.source == SOURCE_UPLOADS) {
        if (Status removed = remove_files(run.env, cfg.mailfiles_dir, table_name, ""); !removed.ok())
          return removed;
      }
      if (Status m = close_message(run.env, run.messages, run.summary, s.severity); !m.ok())
        return m;
      if (Status removed = remove_files(run.env, cfg.update_dir, table_name, ""); !removed.ok())
        return removed;
      if (Status moved = transfer_file(run.env, run.st.day_numbers[0], Transfer::Move, s.found_path,
                                       processing ? cfg.master_dir : cfg.update_dir, table_name);
          !moved.ok())
        return moved;
      break;
    case SOURCE_UPDATE:
      if (processing) {
        if (Status removed = remove_files(run.env, cfg.master_dir, table_name, run.st.day_numbers[2]); !removed.ok())
          return removed;
        if (Status moved = transfer_file(run.env, run.st.day_numbers[0], Transfer::Move, s.found_path,
                                         cfg.master_dir, table_name);
            !moved.ok())
          return moved;
      }
      break;
    case SOURCE_MASTER:
      if (processing && get_extension(nullptr, table_name) == 0) {
        std::string current = build_path("", cfg.master_dir, table_name, run.st.day_numbers[0]);
        // The copy of two weeks ago is removed below: it must not be the one
        // that failed to take this week's name.
        const Status renamed =
            same_walk_path(s.found_path, current) ? Status() : run.env.rename_file(s.found_path, current);
        if (!renamed)
          return fault(ExitStatus::kFileFault, "Unable to rename \"%s\" to \"%s\" -- %s",
                       shown_path(run.env, s.found_path).c_str(), shown_path(run.env, current).c_str(),
                       renamed.message().c_str());
        if (Status removed = remove_files(run.env, cfg.master_dir, table_name, run.st.day_numbers[2]); !removed.ok())
          return removed;
      }
      break;
    default:  // SOURCE_ERROR: the line is passed over
      break;
  }
  return Status();
}

}  // namespace

Status check_submission_table(const RunConfig& cfg, const RunState& st, const std::vector<ControlLine>& table) {
  TableLine line;
  for (const ControlLine& text : table) {
    if (text.too_long) {
      return fault(ExitStatus::kUsage, "%s%.60s...\n -- Line longer than %zu characters\n",
                   control_line_place(st, text.number).c_str(), text.text.c_str(), kControlLineMax);
    }
    if (read_table_line(text.text, cfg.make_kind, line) && line.error != TableLineError::kOk) {
      return fault(ExitStatus::kUsage, "%s%s", control_line_place(st, text.number).c_str(), line.message.c_str());
    }
  }
  return Status();
}

Result<Severity> walk_submission_table(Run& run, const std::vector<ControlLine>& table, Stream* list_out,
                                       Stream* comments_out, Stream* merge_out, std::uint16_t& list_crc) {
  ReceiptsSent receipts;
  WalkStreams streams{list_out, comments_out, merge_out, list_crc, receipts};
  TableLine line;
  Severity worst = Severity::kNone;
  for (const ControlLine& text : table) {
    run.st.notify_flags = run.cfg.message_flags & 0xFF;
    if (text.too_long || !read_table_line(text.text, run.cfg.make_kind, line)) continue;
    if (line.error != TableLineError::kOk) return fault(ExitStatus::kUsage, "%s", line.message.c_str());
    set_notification(run.st, run.cfg, line);

    std::string table_name = line.scan.file_name;
    TableOutcome outcome;
    outcome.kind = line.kind;
    outcome.number = line.scan.number;
    outcome.table_name = table_name;
    normalize_path(outcome.table_name);
    run.summary.lines.push_back(std::move(outcome));
    run.summary.pending_via.clear();
    run.summary.in_walk = true;
    Result<Search> s = search_and_process(run, line, table_name, streams);
    if (!s.ok()) return s.status();
    if (Status filed = file_away(run, line, table_name, *s); !filed.ok()) return filed;
    worst = worse(worst, s->worst);
    run.summary.in_walk = false;
  }
  keep_receipts_sent(run.env, run.cfg, receipts);
  return worst;
}

}  // namespace vx
