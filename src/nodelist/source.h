// Processing one source file into the list, the merge output and messages.
#pragma once

#include <cstdint>
#include <string>

#include "core/entry_state.h"
#include "core/run_summary.h"
#include "platform/status.h"

namespace vx {
class Env;
class Stream;
struct HierarchyState;
struct RunConfig;
struct RunState;

// The file being processed: its name as the coordinator sees it, the level
// it stands at and the number its first statement must have (0: a composite
// list, whose first statement is numbered like any other).
struct SourceFile {
  const std::string& name;
  int level;
  int own_number;
};

// How one source file is read and where its faults go besides the outputs.
struct SourceOptions {
  // A submitted segment: a file without a single entry line (empty,
  // comments only, unreadable bytes) is rejected like any faulty one.
  bool needs_entry = false;
  // The number of the input's first line in its file: the own segment's
  // data begins behind the DATA statement of the control file.
  long first_line = 1;
  // Told of every fault, with the number and text of its line.
  FaultSink* faults = nullptr;
  // How the entries are counted: nets, flags and Internet-only entries too
  // (a report), and where the count stands when the file begins (the zone
  // and net of the list's last line).
  bool detailed = false;
  TallyPlace place{};
};

// Where one file's processing writes: the list (whose CRC goes on in crc),
// the comments log, the merge output and the submitter's message; each
// stream may be absent.
struct SourceOutputs {
  Stream* list;
  Stream* comments;
  Stream* merge;
  Stream* message;
  std::uint16_t& crc;
};

// What one file's processing adds to the run's account. A rejected file
// adds nothing: no entries, none refused, the count's place as it was.
struct SourceResult {
  Severity severity = Severity::kNone;  // clean, accepted with entries refused, or rejected
  EntryTally accepted;                  // the entries it wrote
  TallyPlace place;                     // where the count stands behind them
  int refused = 0;                      // the lines it refused
  bool listed = false;                  // its entries went into the list
};

// Processes the file read from input (closed at the end), checking its
// numbers against hierarchy and writing to outputs; the console lines go to
// env. A file that cannot be read to its end, a rejected file whose lines
// cannot be taken back, or memory that ran out is a failure that ends the
// run.
Result<SourceResult> process_source(Env& env, const RunConfig& cfg, HierarchyState& hierarchy,
                                    const SourceFile& file, Stream& input, const SourceOutputs& outputs,
                                    const SourceOptions& options = {});

// Adds what a file's processing counted to the run's summary; a file taken
// into the list marks the list as holding an accepted file.
void count_source(const SourceResult& result, RunSummary& summary, RunState& st);

// A faulty line as it is echoed: its fields as split, or the text of a line
// too long to be split as read (raw), or neither (a fault of the file, or of
// a statement of the control file).
struct FaultEcho {
  const EntryFields* fields = nullptr;
  const char* raw = nullptr;
};

// Reports a fault of the file file_name on the console, in the list and in
// the message; returns the worse of the fault's severity and so_far.
Severity report_error(Stream& console, const std::string& file_name, const FaultEcho& echo,
                      const EntryFault& fault, Severity so_far, Stream* list, Stream* message);
// Writes the echo and the message line; true when the writes succeeded.
bool write_error(Stream& stream, const FaultEcho& echo, const std::string& message, const char* prefix,
                 const char* name_prefix, const char* line_end);
// Writes the fields as one list line; true when the write succeeded.
bool write_entry(const EntryFields& fields, Stream& stream, const char* prefix, const char* line_end);

}  // namespace vx
