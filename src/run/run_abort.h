// Where a failure a step returned ends the run.
#pragma once

#include "core/fatal.h"
#include "platform/status.h"

namespace vx {

// Ends the run with the failure: "ABORT -- <its message>" and the exit
// status its code tells (exit_status_of).
[[noreturn]] inline void abort_run(const Status& failure) {
  throw FatalAbort{exit_code(exit_status_of(failure)), 1, failure.message()};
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

}  // namespace vx
