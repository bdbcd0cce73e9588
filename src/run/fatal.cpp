#include "run/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace vx {

void fatal_abort(int code, int selector, const char* fmt, ...) {
  // The message is formatted in full, whatever its length: long paths are
  // never cut into garbage.
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  int len = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string message;
  if (len > 0) {
    std::vector<char> buf(static_cast<std::size_t>(len) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    message.assign(buf.data(), static_cast<std::size_t>(len));
  }
  va_end(args);
  throw FatalAbort{code, selector, std::move(message)};
}

}  // namespace vx
