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
#include "core/run_config.h"
#include "core/text_lines.h"
#include "platform/env.h"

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
  // The entries this file wrote and the lines it refused, told to the
  // caller once the file is accepted.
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
Status take_back(Outputs& out) {
  out.tap->end();
  out.crc = out.saved_crc;
  // A list that cannot be taken back would be published with the rejected
  // lines in it, or with the next lines written over the wrong place.
  if (out.list != nullptr && (!out.list->truncate(out.list_start) || !out.list->seek(out.list_start)))
    return fault(ExitStatus::kFileFault, "Unable to take back the lines of a rejected file from the list -- %s",
                 out.list->error_text().c_str());
  if (out.merge != nullptr &&
      (!out.merge->truncate(out.merge_start) || !out.merge->seek(out.merge_start)))
    return fault(ExitStatus::kFileFault, "Unable to take back the lines of a rejected file from the merged list -- %s",
                 out.merge->error_text().c_str());
  return Status();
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
// not at all) everywhere it goes. A fault that stands for a failure (memory
// ran out for its text) is kept as the failure, and nothing more is reported
// or read after it.
class Reporter {
 public:
  Reporter(Stream& console, const SourceOptions& options, Outputs& out, const char* file_name)
      : console_(console), sink_(options.faults), out_(out), file_name_(file_name) {}

  Severity report(const SourceLine& line, const FaultEcho& echo, const EntryFault& fault, Severity so_far) {
    if (fault.no_memory) [[unlikely]] {
      failure_ = fault_failure(fault);
      return Severity::kRejected;
    }
    if (sink_ != nullptr) sink_->fault(line.number, line.raw, fault);
    return report_error(console_, file_name_, echo, fault, so_far, out_.list, out_.message);
  }

  // Something to say of an entry that is published all the same: on the
  // console as it is found, in the message at its end.
  void warn(const SourceLine& line, const FaultEcho& echo, const EntryFault& fault) {
    if (fault.no_memory) [[unlikely]] {
      failure_ = fault_failure(fault);
      return;
    }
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
  Severity report_long_line(const SourceLine& line, Severity severity, Severity so_far) {
    const EntryFault fault =
        entry_fault(severity, FIELD_LINE, "Line longer than %d characters, refused whole", kLineReadSize - 1);
    return report(line, FaultEcho{nullptr, line.text}, fault, so_far);
  }

  bool failed() const { return !failure_.ok(); }
  const Status& failure() const { return failure_; }

 private:
  Stream& console_;
  FaultSink* sink_;
  Outputs& out_;
  std::string file_name_;
  std::string warned_name_ = file_name_ + " -- Warning";
  Status failure_;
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

// Everything one file's processing keeps from line to line.
struct SourcePass {
  const RunConfig& cfg;
  HierarchyState& hierarchy;
  Console err;  // where the stack says it cannot grow
  Reporter& reporter;
  Outputs& out;
  int level;
  int own_number;
  bool detailed;
  CpuLevel cpu{};
  SourceLine line{};
  // The names of the line that held a high byte as read (the split puts
  // '?' in their place), and the warnings of an accepted entry.
  unsigned high_names = 0;
  std::vector<EntryFault> warnings{};
  Severity severity = Severity::kNone;
  int context = CONTEXT_UNSET;
  bool first_done = false;
  bool too_long = false;
  long next_line = 1;

  bool sectioned() const { return level <= ENTRY_HOST; }
  DuplicateStack& numbers() { return hierarchy.stack; }
  FaultEcho as_split() const { return FaultEcho{&line.fields, nullptr}; }
  EntryFault split(long length, int& kind, int& number) {
    return split_line(cfg, cpu, line, length, kind, number, high_names);
  }
};

// Called where entry_has_warnings says there is something to say, which is
// seldom.
void warn_accepted(SourcePass& pass) {
  add_entry_warnings(pass.line.fields, pass.high_names, pass.warnings);
  for (const EntryFault& w : pass.warnings) {
    pass.reporter.warn(pass.line, pass.as_split(), w);
    if (pass.reporter.failed()) break;
  }
  pass.warnings.clear();
}

// A line too long to take before the first statement: a comment drops only
// itself; anything else stands where the first statement should, and the
// file cannot be taken.
void take_long_head_line(SourcePass& pass) {
  if (pass.line.text[0] == ';') {
    ++pass.out.refused;
    pass.severity = pass.reporter.report_long_line(pass.line, Severity::kRefused, pass.severity);
    return;
  }
  pass.first_done = true;
  pass.context = pass.level;
  check_duplicate(pass.numbers(), pass.err, pass.level, pass.own_number, true);
  pass.severity = pass.reporter.report_long_line(pass.line, Severity::kRejected, pass.severity);
}

// The file's first statement, split with the given fault.
void take_first_statement(SourcePass& pass, EntryFault fault, int kind, int number) {
  pass.first_done = true;
  // The file's own number stands for its first statement (its fault takes
  // the place of the split's). An error there rejects the file, whatever
  // its severity otherwise.
  if (EntryFault own = check_duplicate(pass.numbers(), pass.err, pass.level, pass.own_number, true))
    fault = std::move(own);
  if (!fault)
    fault = check_context(pass.cfg, pass.hierarchy, pass.line.fields, kind, number, pass.own_number, pass.context,
                          pass.level);
  // In a composite list the file has no number of its own to stand for its
  // first statement, whose number is then recorded like any other.
  if (!fault && pass.own_number == 0) fault = check_duplicate(pass.numbers(), pass.err, kind, number, false);
  if (fault) {
    pass.context = pass.level;
    fault.severity = Severity::kRejected;
    pass.severity = pass.reporter.report(pass.line, pass.as_split(), fault, pass.severity);
    if (pass.reporter.failed()) return;
  }
  write_statement(pass.out, pass.line.fields, pass.detailed, false, kind, number);
  if (!fault && entry_has_warnings(pass.line.fields, pass.high_names)) [[unlikely]]
    warn_accepted(pass);
}

// Up to and including the first statement.
void read_head(SourcePass& pass, Stream& input, const SourceOptions& options) {
  char* const text = pass.line.text;
  bool first_line = true;
  long length = 0;
  while (!pass.first_done && !pass.reporter.failed() && (length = read_line(input, text, pass.too_long)) >= 0) {
    // A byte-order mark in front of the file is no part of its first line.
    if (first_line) {
      skip_byte_order_mark(text);
      length = static_cast<long>(std::strlen(text));
    }
    first_line = false;
    note_line(options, pass.line, pass.next_line);
    if (pass.too_long) {
      take_long_head_line(pass);
      continue;
    }
    int kind = ENTRY_INVALID;
    int number = 0;
    EntryFault fault = pass.split(length, kind, number);
    if (kind == ENTRY_COMMENT) {
      if (text[1] != '\0') copy_comment(pass.out, text, false);
      continue;
    }
    if (kind == ENTRY_BLANK) continue;
    take_first_statement(pass, std::move(fault), kind, number);
  }
}

// What every line behind the first statement reads of its file's pass, held
// apart from the pass while those lines are read: a local copy no call can
// change stays in registers across the calls of the loop.
struct BodySteps {
  const RunConfig& cfg;
  HierarchyState& hierarchy;
  Console err;
  Outputs& out;
  CpuLevel cpu;
  int level;
  bool detailed;
};

// One line behind the first statement, read whole and of the given length.
[[gnu::always_inline]] inline void take_body_line(const BodySteps& k, SourcePass& pass, long length) {
  int kind = ENTRY_INVALID;
  int number = 0;
  EntryFault fault = split_line(k.cfg, k.cpu, pass.line, length, kind, number, pass.high_names);
  if (is_statement(kind)) {
    // A check's fault is moved only when there is one: most lines have
    // none, and moving a fault's text costs more than the checks.
    if (!fault) {
      if (EntryFault found =
              check_context(k.cfg, k.hierarchy, pass.line.fields, kind, number, 0, pass.context, k.level))
        fault = std::move(found);
    }
    if (!fault) {
      if (EntryFault found = check_duplicate(k.hierarchy.stack, k.err, kind, number, false)) fault = std::move(found);
    }
    if (fault) {
      if (fault.severity == Severity::kRefused) ++k.out.refused;
      pass.severity = pass.reporter.report(pass.line, pass.as_split(), fault, pass.severity);
    } else {
      write_statement(k.out, pass.line.fields, k.detailed, kind <= ENTRY_HOST, kind, number);
      if (entry_has_warnings(pass.line.fields, pass.high_names)) [[unlikely]]
        warn_accepted(pass);
    }
  } else if (kind == ENTRY_COMMENT && pass.line.text[1] != '\0') {
    copy_comment(k.out, pass.line.text, true);
  }
}

// The rest of the file.
void read_body(SourcePass& pass, Stream& input, const SourceOptions& options) {
  const BodySteps k{pass.cfg, pass.hierarchy, pass.err, pass.out, pass.cpu, pass.level, pass.detailed};
  long length = 0;
  while (!pass.reporter.failed() && (length = read_line(input, pass.line.text, pass.too_long)) >= 0) {
    note_line(options, pass.line, pass.next_line);
    if (pass.too_long) {
      ++k.out.refused;
      pass.severity = pass.reporter.report_long_line(pass.line, Severity::kRefused, pass.severity);
      continue;
    }
    take_body_line(k, pass, length);
  }
}

// A rejected file: nothing of it stays in the list, the merge output or the
// stack of numbers.
Status reject_file(Console out, SourcePass& pass, const char* file_name) {
  // The numbers recorded since this file's first statement go again (a
  // file without one recorded none).
  if (pass.first_done) restore_duplicates(pass.numbers());
  out.printf("Fatal error(s) caused file \"%s\" to be rejected\r\n", file_name);
  if (pass.out.message != nullptr) {
    pass.out.message->emitf("Fatal error(s) caused file \"%s\" to be rejected\r\n", file_name);
  }
  return take_back(pass.out);
}

// An accepted file: its entries and refused lines go into the result.
void accept_file(SourcePass& pass, SourceResult& result) {
  Outputs& out = pass.out;
  result.accepted = std::move(out.tally);
  result.place = out.place;
  result.refused = out.refused;
  out.tap->end();
  result.listed = out.list != nullptr;
  if (out.merge != nullptr && pass.sectioned()) write_separator(*out.merge);
}

// The end of the message: the file's outcome and the warnings kept for it.
void tell_outcome(Outputs& out, Severity severity) {
  if (out.message == nullptr) return;
  if (severity == Severity::kNone) out.message->emit(" and processed without error.\r\n");
  if (severity != Severity::kRejected && !out.warned.empty()) {
    out.message->emit("\r\nPublished as they are, but please note:\r\n\r\n");
    out.message->emit(out.warned);
  }
}

}  // namespace

Severity report_error(Stream& console, const std::string& file_name, const FaultEcho& echo,
                      const EntryFault& fault, Severity so_far, Stream* list, Stream* message) {
  write_error(console, echo, fault.text, "", file_name.c_str(), "\n");
  if (list != nullptr) write_error(*list, echo, fault.text, ";E ", "", "\r\n");
  if (message != nullptr) {
    if (so_far == Severity::kNone) message->emit(".  Please correct the following errors and resubmit.\r\n\r\n");
    write_error(*message, echo, fault.text, "", "", "\r\n");
    message->emit("\r\n");
  }
  return worse(fault.severity, so_far);
}

Result<SourceResult> process_source(Env& env, const RunConfig& cfg, HierarchyState& hierarchy,
                                    const SourceFile& file, Stream& input, const SourceOutputs& outputs,
                                    const SourceOptions& options) {
  Outputs out{outputs.list, outputs.comments, outputs.merge, outputs.message, outputs.crc};
  out.place = options.place;
  const char* file_name = file.name.c_str();
  Reporter reporter(env.out(), options, out, file_name);
  SourcePass pass{cfg, hierarchy, env.err(), reporter, out, file.level, file.own_number, options.detailed};
  pass.next_line = options.first_line;
  pass.cpu = env.cpu_level();

  out.saved_crc = out.crc;
  if (out.list != nullptr) out.list_start = out.list->tell();
  ListCrc tap(out.list, out.crc);
  out.tap = &tap;
  if (out.list != nullptr && pass.sectioned()) write_separator(*out.list);
  if (out.merge != nullptr) out.merge_start = out.merge->tell();
  if (out.comments != nullptr) out.comments->emitf("\nComments from %s:\n\n", file_name);

  read_head(pass, input, options);
  if (pass.first_done) read_body(pass, input, options);
  if (reporter.failed()) return reporter.failure();

  // A read error is not the end of the file: what was read of it is not
  // published as if it were all.
  if (input.error())
    return fault(ExitStatus::kFileFault, "Read error on \"%s\" -- %s", file_name, input.error_text().c_str());

  if (!pass.first_done && options.needs_entry) {
    // Nothing to echo: the error stands alone, the file's fault, not a line's.
    SourceLine none;
    pass.severity = reporter.report(none, FaultEcho{}, EntryFault{Severity::kRejected, FIELD_LINE, "No nodelist entry in the file"},
                                    pass.severity);
  }

  SourceResult result;
  result.severity = pass.severity;
  result.place = options.place;
  if (pass.severity == Severity::kRejected) {
    if (Status taken_back = reject_file(env.out(), pass, file_name); !taken_back.ok()) return taken_back;
  } else {
    accept_file(pass, result);
  }

  input.close_read();
  tell_outcome(out, pass.severity);
  return result;
}

void count_source(const SourceResult& result, RunSummary& summary, RunState& st) {
  summary.accepted.add(result.accepted);
  summary.place = result.place;
  summary.entries_refused += result.refused;
  if (result.listed) st.output_accepted = true;
}

}  // namespace vx
