/*
 * Builds a Status from printf-style arguments; va_end must precede abort_run, which throws.
 */
#include "run/run_abort.h"

#include <cstdarg>

namespace vx {

void fatal_abort(ExitStatus status, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const Status failure = fault_of_list(status, fmt, args);
  va_end(args);
  abort_run(failure);
}

}  // namespace vx
