#include "intake/walk.h"

#include <cstring>
#include <memory>
#include <string>

#include "fileutil/paths.h"
#include "intake/receive.h"
#include "intake/table_line.h"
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

namespace vx {

namespace {

struct WalkStreams {
  Stream* list_out;
  Stream* comments_out;
  Stream* merge_out;
  std::uint16_t& list_crc;
  int& control_end;
};

// The outcome of the search for one sub-segment.
struct Search {
  int source = SOURCE_NONE;
  int severity = 0;
  std::string found_path;
};

const char* console_name(int kind) {
  return kind >= 0 && kind <= 5 ? list_type_names[kind] : "";
}

// Sets the notify address and flags for a checked table line.
void set_notification(Run& run, const TableLine& line) {
  RunState& st = run.st;
  const int kind = line.kind;
  const int number = line.scan.number;
  if (kind == ENTRY_ZONE || kind == ENTRY_REGION) {
    st.notify_address.net = number;
    st.notify_address.node = 0;
  } else if (run.cfg.make_kind == ENTRY_HUB || run.cfg.make_kind == ENTRY_NODE) {
    st.notify_flags = 0;  // no receipt unless the line names an address
  } else {
    st.notify_address.net = run.cfg.make_number;
    st.notify_address.node = number;
  }
  if (line.scan.fields == 4) {
    st.notify_address = line.address;
    st.notify_flags = run.cfg.message_flags & 0xFF;
  } else {
    st.notify_address.zone = run.cfg.own_address.zone;
  }
}

// Finds the sub-segment and processes it; a rejected file is filed as bad and
// the search goes on with the next directory.
Search search_and_process(Run& run, const TableLine& line, std::string& table_name,
                          WalkStreams& streams) {
  Search s;
  const bool received_only = run.cfg.process_mode == 0 && streams.merge_out == nullptr;
  int stage = SOURCE_NONE;
  for (;;) {
    std::unique_ptr<Stream> input;
    s.found_path.clear();
    s.source = find_submission(run, input, table_name, s.found_path, stage, received_only);
    normalize_path(table_name);
    normalize_path(s.found_path);
    if (s.source == SOURCE_NONE || s.source == SOURCE_ERROR) return s;

    run.out().printf("Processing %-8s%5d -- file %s\n", console_name(line.kind),
                     line.scan.number, s.found_path.c_str());
    Stream* message = nullptr;
    if (run.st.notify_flags != 0 &&
        (s.source == SOURCE_UPLOADS || s.source == SOURCE_MAILFILES)) {
      message = open_message(run, run.st.notify_address);
      if (message != nullptr) {
        message->printf("Your nodelist update, %s, has been received",
                        run.st.current_file_name.c_str());
      }
    }
    Stream* comments = s.source == SOURCE_MASTER ? nullptr : streams.comments_out;
    s.severity = process_source(run, line.kind, line.scan.number, *input, streams.list_out,
                                comments, streams.merge_out, message, streams.list_crc,
                                streams.control_end, true);
    input.reset();
    if (s.severity < 2) {
      if (s.severity > run.st.run_result) run.st.run_result = s.severity;
      return s;
    }
    run.st.run_result = 2;
    close_message(run, 2);
    if (!run.cfg.badfiles_dir.empty()) {
      transfer_file(run, 0, s.found_path, run.cfg.badfiles_dir, run.st.current_file_name);
    } else {
      run.env.remove_file(s.found_path);
    }
    stage = s.source;
  }
}

bool same_path(const std::string& a, const std::string& b) {
  std::string ua = a;
  std::string ub = b;
  return normalize_path(ua) == normalize_path(ub);
}

// Files the accepted update away by where it was found.
void file_away(Run& run, const TableLine& line, const std::string& table_name, const Search& s) {
  const RunConfig& cfg = run.cfg;
  const bool processing = cfg.process_mode != 0;
  switch (s.source) {
    case SOURCE_NONE:
      if (processing) {
        run.out().printf("No file found for %s %d file %s\n", console_name(line.kind),
                         line.scan.number, table_name.c_str());
      }
      break;
    case SOURCE_UPLOADS:
      remove_files(run.env, cfg.mailfiles_dir, table_name, "");
      [[fallthrough]];
    case SOURCE_MAILFILES:
      close_message(run, s.severity);
      remove_files(run.env, cfg.update_dir, table_name, "");
      transfer_file(run, 0, s.found_path, processing ? cfg.master_dir : cfg.update_dir,
                    table_name);
      break;
    case SOURCE_UPDATE:
      if (processing) {
        remove_files(run.env, cfg.master_dir, table_name, run.st.day_numbers[2]);
        transfer_file(run, 0, s.found_path, cfg.master_dir, table_name);
      }
      break;
    case SOURCE_MASTER:
      if (processing && get_extension(nullptr, table_name) == 0) {
        std::string current = build_path("", cfg.master_dir, table_name, run.st.day_numbers[0]);
        // The copy of two weeks ago is removed below: it must not be the one
        // that failed to take this week's name.
        if (!same_path(s.found_path, current) && !run.env.rename_file(s.found_path, current))
          fatal_abort(254, 1, "Unable to rename \"%s\" to \"%s\" -- %s", s.found_path.c_str(),
                      current.c_str(), run.env.last_error().c_str());
        remove_files(run.env, cfg.master_dir, table_name, run.st.day_numbers[2]);
      }
      break;
    default:  // SOURCE_ERROR: the line is passed over
      break;
  }
}

// A line of the DATA stream that ends it: its first field begins with
// FILES, in any letter case (source-file processing stops there).
bool ends_data_stream(const char* line) {
  if (line[0] == ';') return false;
  const char* p = skip_blanks(line);
  static constexpr char kFiles[] = "FILES";
  for (int i = 0; i < 5; ++i) {
    char c = p[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kFiles[i]) return false;
  }
  return true;
}

}  // namespace

void check_submission_table(Run& run, int control_end, Stream* control_file) {
  if (control_file == nullptr || !control_file->is_open()) return;
  if (control_end != CONTROL_END_FILES && control_end != CONTROL_END_DATA) return;
  const long long start = control_file->tell();
  if (start < 0) return;
  // Data lines whole, as the source-file processing reads them (one too
  // long to take never ends the stream); table lines as the walk reads them.
  bool in_table = control_end == CONTROL_END_FILES;
  // The stream is read in pieces of up to kLineReadSize characters: only a
  // whole line shorter than that, beginning a piece, can end the data.
  char piece[kLineReadSize + 2];
  bool line_start = true;
  while (!in_table && control_file->gets(piece, kLineReadSize + 1)) {
    const std::size_t n = std::strlen(piece);
    const bool whole = n > 0 && piece[n - 1] == '\n';
    if (line_start && (whole || n < static_cast<std::size_t>(kLineReadSize)))
      in_table = ends_data_stream(piece);
    line_start = whole;
  }
  char buf[kTableLineBuffer];
  TableLine line;
  while (in_table && control_file->gets(buf, kTableLineBuffer)) {
    if (read_table_line(std::string_view(buf, std::strlen(buf)), run.cfg.make_kind, line) &&
        line.error != TABLE_LINE_OK) {
      fatal_abort(255, 1, "%s", line.message.c_str());
    }
  }
  // The walk reads the table from here: a failed seek would pass over it.
  if (!control_file->seek(start))
    fatal_abort(254, 1, "Read error on the control file -- %s", control_file->error_text().c_str());
}

void walk_submission_table(Run& run, int control_end, Stream* control_file, Stream* list_out,
                           Stream* comments_out, Stream* merge_out, std::uint16_t& list_crc) {
  if (control_file == nullptr || !control_file->is_open()) return;
  int own_control_end = control_end;
  WalkStreams streams{list_out, comments_out, merge_out, list_crc, own_control_end};
  char buf[kTableLineBuffer];
  TableLine line;
  while (control_file->gets(buf, sizeof buf)) {
    run.st.notify_flags = run.cfg.message_flags & 0xFF;
    if (!read_table_line(std::string_view(buf, std::strlen(buf)), run.cfg.make_kind, line)) {
      continue;
    }
    if (line.error != TABLE_LINE_OK) fatal_abort(255, 1, "%s", line.message.c_str());
    set_notification(run, line);

    std::string table_name = line.scan.file_name;
    Search s = search_and_process(run, line, table_name, streams);
    file_away(run, line, table_name, s);
  }
  if (control_file->error())
    fatal_abort(254, 1, "Read error on the control file -- %s", control_file->error_text().c_str());
}

}  // namespace vx
