#include "core/fatal.h"

#include <cstdarg>

#include "platform/format_text.h"

namespace vx {

Status fault(ExitStatus status, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  Status made = fault_of_list(status, fmt, args);
  va_end(args);
  return made;
}

Status fault_of_list(ExitStatus status, const char* fmt, va_list args) {
  // The message is formatted in full, whatever its length: long paths are
  // never cut into garbage.
  std::string message;
  format_text([&](const char* data, std::size_t len) { message.assign(data, len); }, fmt, args);
  switch (status) {
    case ExitStatus::kUsage:
      return Status::invalid(std::move(message));
    case ExitStatus::kArchiverFailed:
      return Status::tool_failed(std::move(message));
    default:
      return Status::io_error(std::move(message));
  }
}

}  // namespace vx
