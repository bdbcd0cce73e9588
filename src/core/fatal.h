// The fatal-error routine: every unrecoverable condition ends the run here.
#pragma once

#include <string>

namespace vx {

// Thrown by fatal_abort and caught at the top of the run, which writes
// "ABORT -- <message>\n" (to stderr when selector is nonzero, else stdout)
// and ends the program with the code. Streams still open are closed on the
// way out, as at program exit.
struct FatalAbort {
  int code;
  int selector;
  std::string message;
};

// Exit codes: 253 archiver / memory, 254 file cannot be opened, created or
// written, 255 usage, configuration, own data or submission-table errors.
[[noreturn]] void fatal_abort(int code, int selector, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace vx
