// The entry splitter's run-wide state: the line buffer and the fields of the
// line split last.
#pragma once

#include <cstddef>
#include <string>

namespace vx {

// Source lines are read whole: at most kLineReadSize - 1 (1,024) characters
// before the line feed; a longer line is refused whole. The line buffer has
// room behind a line of full length for its line feed, a CR LF and the
// terminating NUL (and some slack), so nothing appended to it can overrun it.
inline constexpr int kLineReadSize = 1025;
inline constexpr int kLineBufferSize = kLineReadSize + 8;
// A faulty line is echoed (on the console, in the list and in messages) with
// at most this many characters, followed by "..." when it was cut.
inline constexpr std::size_t kEchoLength = 200;

// The eight fields of the line split last. Each points into the caller's
// line buffer or to a constant text. keyword is null until the first entry
// line has been split.
struct EntryFields {
  const char* keyword = nullptr;
  const char* number = nullptr;
  const char* system_name = nullptr;
  const char* location = nullptr;
  const char* operator_name = nullptr;
  const char* phone = nullptr;
  const char* baud_rate = nullptr;
  const char* flags = nullptr;
};

// The field of an entry line that a fault lies in, by its place in the line
// (keyword 0 to flags 7); FIELD_LINE: the line as a whole, or the file when
// no line is at fault.
enum FaultField : int {
  FIELD_LINE = -1,
  FIELD_KEYWORD = 0,
  FIELD_NUMBER = 1,
  FIELD_SYSTEM_NAME = 2,
  FIELD_LOCATION = 3,
  FIELD_OPERATOR_NAME = 4,
  FIELD_PHONE = 5,
  FIELD_BAUD_RATE = 6,
  FIELD_FLAGS = 7,
};

struct EntryState;

// Told of every fault that the source-file processing finds: how a checker
// shows them (a run leaves it unset). The entry state holds the number of
// the line in its file (0: the fault is the file's, not a line's), the line
// as read, the message and the field at fault.
class FaultSink {
 public:
  virtual ~FaultSink() = default;
  virtual void fault(const EntryState& entry, int severity) = 0;
};

// Run-wide state of the entry splitter.
struct EntryState {
  EntryFields fields;
  std::string error_text;  // message of the check that failed last, kept whole
  int fault_field = FIELD_LINE;  // the field that check looked at
  // When set, errors echo this text (a line too long to be split) instead of
  // the split fields.
  const char* raw_echo = nullptr;
  // The line buffer of the source-file processing; the fields of the lines
  // it splits point into it, so it lives as long as the run.
  char line[kLineBufferSize] = {};
  // With a fault sink: the number of the line read last in its file (a line
  // read in pieces keeps its number) and its text.
  FaultSink* faults = nullptr;
  long line_number = 0;
  std::string raw_line;
};

}  // namespace vx
