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

// Told of every fault that the source-file processing finds, with the number
// of the line in its file and the line as read: how a checker shows them
// (a run leaves it unset).
class FaultSink {
 public:
  virtual ~FaultSink() = default;
  virtual void fault(long line_number, const std::string& line, const std::string& message,
                     int severity) = 0;
};

// Run-wide state of the entry splitter.
struct EntryState {
  EntryFields fields;
  std::string error_text;  // message of the check that failed last, kept whole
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
