// Processing one source file into the list, the merge output and messages.
#include "nodelist/source.h"

#include <algorithm>
#include <cstring>

#include "nodelist/entry_error.h"
#include "nodelist/entry_fields.h"
#include "nodelist/entry_tally.h"
#include "nodelist/hierarchy.h"
#include "platform/stream.h"
#include "core/crc16.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "core/text_lines.h"

namespace vx {

namespace {

constexpr char kSeparator[] = ";\r\n";
constexpr std::size_t kSeparatorLength = sizeof kSeparator - 1;

void write_separator(Stream& stream, std::uint16_t* crc) {
  if (crc != nullptr) *crc = crc16_bytes(kSeparator, kSeparatorLength, *crc);
  stream.emit(std::string_view(kSeparator, kSeparatorLength));
}

// Where one call writes, and what it needs to take a rejected file back.
struct Outputs {
  Stream* list;
  Stream* comments;
  Stream* merge;
  std::uint16_t& crc;
  // The entries this file wrote, counted into the run's tally once the
  // file is accepted, and the lines it had refused.
  EntryTally tally{};
  TallyPlace place{};
  int refused = 0;
  std::uint16_t saved_crc = 0;
  long long list_start = 0;
  long long merge_start = 0;
};

// An accepted statement, in its published form.
void write_statement(Run& run, Outputs& out, bool new_section, int kind, int number) {
  tally_entry(out.tally, out.place, run.entry.fields, kind, number, run.summary.detailed);
  if (out.list != nullptr) {
    if (new_section) write_separator(*out.list, &out.crc);
    write_entry(run, *out.list, "", "\r\n", &out.crc);
  }
  if (out.merge != nullptr) {
    if (new_section) write_separator(*out.merge, nullptr);
    write_entry(run, *out.merge, "", "\r\n", nullptr);
  }
}

// A comment line (trimmed, with more than the ';') goes to the comments log;
// in the body of a file an error comment (";E") is also kept in the list.
void copy_comment(Outputs& out, char* line, bool into_list) {
  const std::size_t length = std::strlen(line);
  if (out.comments != nullptr) {
    line[length] = '\n';
    out.comments->emit(std::string_view(line, length + 1));
  }
  if (into_list && line[1] == 'E' && out.list != nullptr) {
    line[length] = '\r';
    line[length + 1] = '\n';
    out.crc = crc16_bytes(line, length + 2, out.crc);
    out.list->emit(std::string_view(line, length + 2));
  }
  line[length] = '\0';
}

// Takes back everything a rejected file wrote to the list and the merge
// output: the streams go back to where the file began and are cut there, so
// nothing of it lingers behind what is written next.
void take_back(Outputs& out) {
  out.crc = out.saved_crc;
  // A list that cannot be taken back would be published with the rejected
  // lines in it, or with the next lines written over the wrong place.
  if (out.list != nullptr && (!out.list->truncate(out.list_start) || !out.list->seek(out.list_start)))
    fatal_abort(ExitStatus::kFileFault, 1, "Unable to take back the lines of a rejected file from the list -- %s",
                out.list->error_text().c_str());
  if (out.merge != nullptr &&
      (!out.merge->truncate(out.merge_start) || !out.merge->seek(out.merge_start)))
    fatal_abort(ExitStatus::kFileFault, 1, "Unable to take back the lines of a rejected file from the merged list -- %s",
                out.merge->error_text().c_str());
}

bool is_statement(int kind) { return kind <= ENTRY_POINT; }

// Reads the next line whole into line; false at the end of the input. A line
// longer than kLineReadSize - 1 characters is read on to its end and marked
// too long: its first characters stay in line for the echo, nothing of it is
// taken as a line of its own.
bool read_line(Stream& input, char* line, bool& too_long) {
  // The byte behind the longest line is cleared by the read only when the
  // read filled every place (a NUL inside the line cannot fool the test).
  line[kLineReadSize] = 'x';
  if (!input.gets(line, kLineReadSize + 1)) return false;
  too_long = line[kLineReadSize] == '\0' && line[kLineReadSize - 1] != '\n';
  if (too_long) {
    for (int c = input.getc(); c >= 0 && c != '\n'; c = input.getc()) {
    }
  }
  return true;
}

// Reports a line too long to be taken: it is echoed as read, cut.
int report_long_line(Run& run, int severity, int so_far, Stream* list, Stream* message,
                     std::uint16_t& crc) {
  run.entry.fault_field = FIELD_LINE;
  set_entry_error(run, "Line longer than %d characters, refused whole", kLineReadSize - 1);
  run.entry.raw_echo = run.entry.line;
  const int result = report_error(run, severity, so_far, list, message, crc);
  run.entry.raw_echo = nullptr;
  return result;
}

// With a fault sink: the number and text of the line just read (a line too
// long to take shows its first characters).
void note_line(Run& run, const char* line, long& next_line) {
  if (run.entry.faults == nullptr) return;
  std::string& raw = run.entry.raw_line;
  raw.assign(line);
  if (!raw.empty() && raw.back() == '\n') raw.pop_back();
  run.entry.line_number = next_line++;
}

}  // namespace

int report_error(Run& run, int severity, int so_far, Stream* list, Stream* message,
                 std::uint16_t& crc) {
  if (run.entry.faults != nullptr) {
    run.entry.faults->fault(run.entry, severity);
  }
  write_error(run, run.env.out(), "", run.st.shown_file().c_str(), "\n", nullptr);
  if (list != nullptr) write_error(run, *list, ";E ", "", "\r\n", &crc);
  if (message != nullptr) {
    if (so_far == 0) message->emit(".  Please correct the following errors and resubmit.\r\n\r\n");
    write_error(run, *message, "", "", "\r\n", nullptr);
    message->emit("\r\n");
  }
  return std::max(severity, so_far);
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

int process_source(Run& run, int level, int own_number, Stream& input, Stream* list,
                   Stream* comments, Stream* merge, Stream* message, std::uint16_t& crc,
                   int& control_end, bool needs_entry) {
  Outputs out{list, comments, merge, crc};
  out.place = run.summary.place;
  const char* file_name = run.st.shown_file().c_str();
  const bool sectioned = level <= ENTRY_HOST;

  out.saved_crc = crc;
  if (list != nullptr) {
    out.list_start = list->tell();
    if (sectioned) write_separator(*list, &crc);
  }
  if (merge != nullptr) out.merge_start = merge->tell();
  if (comments != nullptr) comments->emitf("\nComments from %s:\n\n", file_name);

  char* line = run.entry.line;
  int severity = 0;
  int context = CONTEXT_UNSET;
  bool leave_open = false;
  bool first_done = false;

  bool too_long = false;
  long next_line = 1;

  // Up to and including the first statement.
  bool first_line = true;
  while (!first_done && read_line(input, line, too_long)) {
    // A byte-order mark in front of the file is no part of its first line.
    if (first_line) skip_byte_order_mark(line);
    first_line = false;
    note_line(run, line, next_line);
    if (too_long) {
      // A comment too long to take drops only itself; anything else stands
      // where the first statement should, and the file cannot be taken.
      if (line[0] == ';') {
        ++out.refused;
        severity = report_long_line(run, 1, severity, list, message, crc);
        continue;
      }
      first_done = true;
      context = level;
      check_duplicate(run, level, own_number, true);
      severity = report_long_line(run, 2, severity, list, message, crc);
      continue;
    }
    int kind = ENTRY_INVALID;
    int number = 0;
    int result = split_entry(run, line, kind, number);
    if (kind == ENTRY_COMMENT) {
      if (line[1] != '\0') copy_comment(out, line, false);
      continue;
    }
    if (kind == ENTRY_BLANK) continue;

    first_done = true;
    if (check_duplicate(run, level, own_number, true) != 0) result = 2;
    if (result == 0) result = check_context(run, kind, number, own_number, context, level);
    // In a composite list the file has no number of its own to stand for its
    // first statement, whose number is then recorded like any other.
    if (result == 0 && own_number == 0) result = check_duplicate(run, kind, number, false);
    if (result != 0) {
      context = level;
      severity = report_error(run, 2, severity, list, message, crc);
    }
    write_statement(run, out, false, kind, number);
  }

  // The rest of the file.
  while (first_done && read_line(input, line, too_long)) {
    note_line(run, line, next_line);
    if (too_long) {
      ++out.refused;
      severity = report_long_line(run, 1, severity, list, message, crc);
      continue;
    }
    int kind = ENTRY_INVALID;
    int number = 0;
    int result = split_entry(run, line, kind, number);
    if (result != 0 && control_end == CONTROL_END_DATA &&
        std::strncmp(run.entry.fields.keyword, "FILES", 5) == 0) {
      // The control file's data ends here; its submission table follows.
      control_end = CONTROL_END_FILES;
      leave_open = true;
      break;
    }
    if (is_statement(kind)) {
      if (result == 0) result = check_context(run, kind, number, 0, context, level);
      if (result == 0) result = check_duplicate(run, kind, number, false);
      if (result != 0) {
        if (result == 1) ++out.refused;
        severity = report_error(run, result, severity, list, message, crc);
      } else {
        write_statement(run, out, kind <= ENTRY_HOST, kind, number);
      }
    } else if (kind == ENTRY_COMMENT && line[1] != '\0') {
      copy_comment(out, line, true);
    }
  }

  // A read error is not the end of the file: what was read of it is not
  // published as if it were all.
  if (input.error())
    fatal_abort(ExitStatus::kFileFault, 1, "Read error on \"%s\" -- %s", file_name, input.error_text().c_str());

  if (!first_done && needs_entry) {
    // Nothing to echo: the error stands alone.
    run.entry.fields = EntryFields{};
    run.entry.error_text = "No nodelist entry in the file";
    run.entry.fault_field = FIELD_LINE;
    run.entry.line_number = 0;  // the file's fault, not a line's
    run.entry.raw_line.clear();
    severity = report_error(run, 2, severity, list, message, crc);
  }

  if (severity == 2) {
    // The numbers recorded since this file's first statement go again (a
    // file without one recorded none).
    if (first_done) restore_duplicates(run);
    run.out().printf("Fatal error(s) caused file \"%s\" to be rejected\r\n", file_name);
    if (message != nullptr) {
      message->emitf("Fatal error(s) caused file \"%s\" to be rejected\r\n", file_name);
    }
    take_back(out);
  } else {
    run.summary.accepted.add(out.tally);
    run.summary.place = out.place;
    run.summary.entries_refused += out.refused;
    if (list != nullptr) run.st.output_accepted = 1;
    if (merge != nullptr && sectioned) write_separator(*merge, nullptr);
  }

  if (!leave_open) input.close_read();
  if (message != nullptr && severity == 0) message->emit(" and processed without error.\r\n");
  return severity;
}

}  // namespace vx
