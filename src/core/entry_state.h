// The entry splitter's run-wide state: the line buffer and the fields of the
// line split last.
#pragma once

#include <string>

namespace vx {

// Source lines are read at most kLineReadSize - 1 characters at a time; the
// line buffer has room behind them for a CR LF and the terminating NUL (and
// some slack), so nothing appended to a line of full length can overrun it.
inline constexpr int kLineReadSize = 160;
inline constexpr int kLineBufferSize = kLineReadSize + 8;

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

// Run-wide state of the entry splitter.
struct EntryState {
  EntryFields fields;
  std::string error_text;  // message of the check that failed last, kept whole
  // The line buffer of the source-file processing; the fields of the lines
  // it splits point into it, so it lives as long as the run.
  char line[kLineBufferSize] = {};
};

}  // namespace vx
