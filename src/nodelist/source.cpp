// Processing one source file into the list, the merge output and messages.
#include "nodelist/source.h"

#include <algorithm>
#include <cstring>

#include "nodelist/entry_error.h"
#include "nodelist/entry_fields.h"
#include "nodelist/entry_tally.h"
#include "nodelist/entry_warnings.h"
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

void write_separator(Stream& stream) {
  stream.emit(std::string_view(kSeparator, kSeparatorLength));
}

// The list's CRC, taken over the blocks its stream writes. Ended at the
// latest when the file's processing is left.
class ListCrc final : public WriteTap {
 public:
  ListCrc(Stream* list, std::uint16_t& crc) : list_(list), crc_(crc) {
    if (list_ != nullptr) list_->set_tap(this);
  }
  ~ListCrc() { end(); }
  ListCrc(const ListCrc&) = delete;
  ListCrc& operator=(const ListCrc&) = delete;

  // Every byte written so far is in the CRC, and no more will be.
  void end() {
    if (list_ != nullptr) list_->set_tap(nullptr);
    list_ = nullptr;
  }
  void take(const char* data, std::size_t len) override { crc_ = crc16_bytes(data, len, crc_); }

 private:
  Stream* list_;
  std::uint16_t& crc_;
};

// Where one call writes, and what it needs to take a rejected file back.
struct Outputs {
  Stream* list;
  Stream* comments;
  Stream* merge;
  Stream* message;
  std::uint16_t& crc;
  // The list's stream taking the CRC.
  ListCrc* tap = nullptr;
  // The entries this file wrote, counted into the run's tally once the
  // file is accepted, and the lines it had refused.
  EntryTally tally{};
  TallyPlace place{};
  int refused = 0;
  // The warnings about accepted entries, as the message gives them at its end.
  std::string warned{};
  std::uint16_t saved_crc = 0;
  long long list_start = 0;
  long long merge_start = 0;
};

// The line being processed: its text as read (the fields of a split line
// point into it) and, for a fault sink, its number and text.
struct SourceLine {
  char text[kLineBufferSize] = {};
  EntryFields fields;
  long number = 0;
  std::string raw;
};

// An accepted statement, in its published form.
void write_statement(Outputs& out, const EntryFields& fields, bool detailed, bool new_section, int kind,
                     int number) {
  tally_entry(out.tally, out.place, fields, kind, number, detailed);
  if (out.list != nullptr) {
    if (new_section) write_separator(*out.list);
    write_entry(fields, *out.list, "", "\r\n");
  }
  if (out.merge != nullptr) {
    if (new_section) write_separator(*out.merge);
    write_entry(fields, *out.merge, "", "\r\n");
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
    out.list->emit(std::string_view(line, length + 2));
  }
  line[length] = '\0';
}

// Takes back everything a rejected file wrote to the list and the merge
// output: the streams go back to where the file began and are cut there, so
// nothing of it lingers behind what is written next.
void take_back(Outputs& out) {
  out.tap->end();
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

// Reads the next line whole into line; its length (up to a NUL in it), or -1
// at the end of the input. A line longer than kLineReadSize - 1 characters
// is read on to its end and marked too long: its first characters stay in
// line for the echo, nothing of it is taken as a line of its own.
long read_line(Stream& input, char* line, bool& too_long) {
  // The byte behind the longest line is cleared by the read only when the
  // read filled every place (a NUL inside the line cannot fool the test).
  line[kLineReadSize] = 'x';
  const long length = input.gets_length(line, kLineReadSize + 1);
  if (length < 0) return length;
  too_long = line[kLineReadSize] == '\0' && line[kLineReadSize - 1] != '\n';
  if (too_long) {
    for (int c = input.getc(); c >= 0 && c != '\n'; c = input.getc()) {
    }
  }
  return length;
}

// Reports a fault of the current line (echoed by its fields, as read, or
// not at all) everywhere it goes.
class Reporter {
 public:
  Reporter(Stream& console, const SourceOptions& options, Outputs& out, const char* file_name)
      : console_(console), sink_(options.faults), out_(out), file_name_(file_name) {}

  int report(const SourceLine& line, const FaultEcho& echo, const EntryFault& fault, int so_far) {
    if (sink_ != nullptr) sink_->fault(line.number, line.raw, fault);
    return report_error(console_, file_name_, echo, fault, so_far, out_.list, out_.message);
  }

  // Something to say of an entry that is published all the same: on the
  // console as it is found, in the message at its end.
  void warn(const SourceLine& line, const FaultEcho& echo, const EntryFault& fault) {
    if (sink_ != nullptr) sink_->fault(line.number, line.raw, fault);
    write_error(console_, echo, fault.text, "", warned_name_.c_str(), "\n");
    if (out_.message != nullptr) {
      MemoryStream text(StreamMode::Binary);
      write_error(text, echo, fault.text, "", "", "\r\n");
      out_.warned += text.take();
      out_.warned += "\r\n";
    }
  }

  // A line too long to be taken: it is echoed as read, cut.
  int report_long_line(const SourceLine& line, int severity, int so_far) {
    const EntryFault fault =
        entry_fault(severity, FIELD_LINE, "Line longer than %d characters, refused whole", kLineReadSize - 1);
    return report(line, FaultEcho{nullptr, line.text}, fault, so_far);
  }

 private:
  Stream& console_;
  FaultSink* sink_;
  Outputs& out_;
  std::string file_name_;
  std::string warned_name_ = file_name_ + " -- Warning";
};

// Splits the line of the given length in its buffer.
EntryFault split_line(const RunConfig& cfg, CpuLevel cpu, SourceLine& line, long length, int& kind, int& number,
                      unsigned& high_names) {
  return split_entry(cfg, cpu, line.text, static_cast<std::size_t>(length), line.fields, kind, number, high_names);
}

// With a fault sink: the number and text of the line just read (a line too
// long to take shows its first characters).
void note_line(const SourceOptions& options, SourceLine& line, long& next_line) {
  if (options.faults == nullptr) return;
  line.raw.assign(line.text);
  if (!line.raw.empty() && line.raw.back() == '\n') line.raw.pop_back();
  line.number = next_line++;
}

}  // namespace

int report_error(Stream& console, const std::string& file_name, const FaultEcho& echo,
                 const EntryFault& fault, int so_far, Stream* list, Stream* message) {
  write_error(console, echo, fault.text, "", file_name.c_str(), "\n");
  if (list != nullptr) write_error(*list, echo, fault.text, ";E ", "", "\r\n");
  if (message != nullptr) {
    if (so_far == 0) message->emit(".  Please correct the following errors and resubmit.\r\n\r\n");
    write_error(*message, echo, fault.text, "", "", "\r\n");
    message->emit("\r\n");
  }
  return std::max(fault.severity, so_far);
}

int process_source(Run& run, int level, int own_number, Stream& input, Stream* list,
                   Stream* comments, Stream* merge, Stream* message, std::uint16_t& crc,
                   const SourceOptions& options) {
  Outputs out{list, comments, merge, message, crc};
  out.place = run.summary.place;
  const char* file_name = run.st.shown_file().c_str();
  const bool sectioned = level <= ENTRY_HOST;
  const bool detailed = run.summary.detailed;
  const RunConfig& cfg = run.cfg;
  const CpuLevel cpu = run.env.cpu_level();
  DuplicateStack& numbers = run.hierarchy.stack;
  Console err = run.err();  // where the stack says it cannot grow
  Reporter reporter(run.env.out(), options, out, file_name);

  out.saved_crc = crc;
  if (list != nullptr) out.list_start = list->tell();
  ListCrc tap(list, crc);
  out.tap = &tap;
  if (list != nullptr && sectioned) write_separator(*list);
  if (merge != nullptr) out.merge_start = merge->tell();
  if (comments != nullptr) comments->emitf("\nComments from %s:\n\n", file_name);

  SourceLine line;
  char* const text = line.text;
  const FaultEcho as_split{&line.fields, nullptr};
  // The names of the line that held a high byte as read (the split puts
  // '?' in their place), and the warnings of an accepted entry.
  unsigned high_names = 0;
  std::vector<EntryFault> warnings;
  // Called where entry_has_warnings says there is something to say, which
  // is seldom.
  auto warn_accepted = [&]() {
    add_entry_warnings(line.fields, high_names, warnings);
    for (const EntryFault& w : warnings) reporter.warn(line, as_split, w);
    warnings.clear();
  };
  int severity = 0;
  int context = CONTEXT_UNSET;
  bool first_done = false;

  bool too_long = false;
  long next_line = options.first_line;

  // Up to and including the first statement.
  bool first_line = true;
  long length = 0;
  while (!first_done && (length = read_line(input, text, too_long)) >= 0) {
    // A byte-order mark in front of the file is no part of its first line.
    if (first_line) {
      skip_byte_order_mark(text);
      length = static_cast<long>(std::strlen(text));
    }
    first_line = false;
    note_line(options, line, next_line);
    if (too_long) {
      // A comment too long to take drops only itself; anything else stands
      // where the first statement should, and the file cannot be taken.
      if (text[0] == ';') {
        ++out.refused;
        severity = reporter.report_long_line(line, 1, severity);
        continue;
      }
      first_done = true;
      context = level;
      check_duplicate(numbers, err, level, own_number, true);
      severity = reporter.report_long_line(line, 2, severity);
      continue;
    }
    int kind = ENTRY_INVALID;
    int number = 0;
    EntryFault fault = split_line(cfg, cpu, line, length, kind, number, high_names);
    if (kind == ENTRY_COMMENT) {
      if (text[1] != '\0') copy_comment(out, text, false);
      continue;
    }
    if (kind == ENTRY_BLANK) continue;

    first_done = true;
    // The file's own number stands for its first statement (its fault
    // takes the place of the split's). An error there rejects the file,
    // whatever its severity otherwise.
    if (EntryFault own = check_duplicate(numbers, err, level, own_number, true)) fault = std::move(own);
    if (!fault)
      fault = check_context(cfg, run.hierarchy, line.fields, kind, number, own_number, context, level);
    // In a composite list the file has no number of its own to stand for its
    // first statement, whose number is then recorded like any other.
    if (!fault && own_number == 0) fault = check_duplicate(numbers, err, kind, number, false);
    if (fault) {
      context = level;
      fault.severity = 2;
      severity = reporter.report(line, as_split, fault, severity);
    }
    write_statement(out, line.fields, detailed, false, kind, number);
    if (!fault && entry_has_warnings(line.fields, high_names)) [[unlikely]]
      warn_accepted();
  }

  // The rest of the file.
  while (first_done && (length = read_line(input, text, too_long)) >= 0) {
    note_line(options, line, next_line);
    if (too_long) {
      ++out.refused;
      severity = reporter.report_long_line(line, 1, severity);
      continue;
    }
    int kind = ENTRY_INVALID;
    int number = 0;
    EntryFault fault = split_line(cfg, cpu, line, length, kind, number, high_names);
    if (is_statement(kind)) {
      // A check's fault is moved only when there is one: most lines have
      // none, and moving a fault's text costs more than the checks.
      if (!fault) {
        if (EntryFault found = check_context(cfg, run.hierarchy, line.fields, kind, number, 0, context, level))
          fault = std::move(found);
      }
      if (!fault) {
        if (EntryFault found = check_duplicate(numbers, err, kind, number, false)) fault = std::move(found);
      }
      if (fault) {
        if (fault.severity == 1) ++out.refused;
        severity = reporter.report(line, as_split, fault, severity);
      } else {
        write_statement(out, line.fields, detailed, kind <= ENTRY_HOST, kind, number);
        if (entry_has_warnings(line.fields, high_names)) [[unlikely]]
          warn_accepted();
      }
    } else if (kind == ENTRY_COMMENT && text[1] != '\0') {
      copy_comment(out, text, true);
    }
  }

  // A read error is not the end of the file: what was read of it is not
  // published as if it were all.
  if (input.error())
    fatal_abort(ExitStatus::kFileFault, 1, "Read error on \"%s\" -- %s", file_name, input.error_text().c_str());

  if (!first_done && options.needs_entry) {
    // Nothing to echo: the error stands alone, the file's fault, not a line's.
    SourceLine none;
    severity = reporter.report(none, FaultEcho{}, EntryFault{2, FIELD_LINE, "No nodelist entry in the file"},
                               severity);
  }

  if (severity == 2) {
    // The numbers recorded since this file's first statement go again (a
    // file without one recorded none).
    if (first_done) restore_duplicates(numbers);
    run.out().printf("Fatal error(s) caused file \"%s\" to be rejected\r\n", file_name);
    if (message != nullptr) {
      message->emitf("Fatal error(s) caused file \"%s\" to be rejected\r\n", file_name);
    }
    take_back(out);
  } else {
    run.summary.accepted.add(out.tally);
    run.summary.place = out.place;
    run.summary.entries_refused += out.refused;
    tap.end();
    if (list != nullptr) run.st.output_accepted = 1;
    if (merge != nullptr && sectioned) write_separator(*merge);
  }

  input.close_read();
  if (message != nullptr && severity == 0) message->emit(" and processed without error.\r\n");
  if (message != nullptr && severity < 2 && !out.warned.empty()) {
    message->emit("\r\nPublished as they are, but please note:\r\n\r\n");
    message->emit(out.warned);
  }
  return severity;
}

}  // namespace vx
