#include "run/run_abort.h"

#include <cstdarg>

#include "platform/format_text.h"

namespace vx {

void fatal_abort(ExitStatus status, const char* fmt, ...) {
  // The message is formatted in full, whatever its length: long paths are
  // never cut into garbage.
  va_list args;
  va_start(args, fmt);
  std::string message;
  format_text([&](const char* data, std::size_t len) { message.assign(data, len); }, fmt, args);
  va_end(args);
  throw FatalAbort{exit_code(status), std::move(message)};
}

}  // namespace vx
