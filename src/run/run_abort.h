// Where a run ends before its end: a failure a step returned, or one found
// here at the top. Below the top a failure is a value (a Status); only the
// steps of src/run/ end the run.
#pragma once

#include <string>
#include <utility>

#include "core/fatal.h"
#include "platform/status.h"

namespace vx {

// Thrown by abort_run and fatal_abort and caught at the top of the run, which
// writes "ABORT -- <message>\n" to the error output and ends the program with
// the code. Streams still open are closed on the way out, as at program exit.
struct FatalAbort {
  int code;
  std::string message;
};

// Ends the run with the failure: "ABORT -- <its message>" and the exit
// status its code tells (exit_status_of).
[[noreturn]] inline void abort_run(const Status& failure) {
  throw FatalAbort{exit_code(exit_status_of(failure)), failure.message()};
}

// Goes on after a step that did its work; ends the run after one that failed.
inline void or_abort(const Status& step) {
  if (!step.ok()) abort_run(step);
}

template <class T>
T or_abort(Result<T> step) {
  if (!step.ok()) abort_run(step.status());
  return std::move(step.value());
}

// Ends the run with status; the message is formatted as printf does.
[[noreturn]] void fatal_abort(ExitStatus status, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace vx
