// printf-style formatting of a text of any length, with no heap buffer in the
// usual case of a text that fits the stack.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace vx {

// Formats fmt with args and hands the whole text to put(const char* data,
// std::size_t len). A text that does not fit the buffer on the stack is
// formatted again into one of its full size, so nothing is ever cut. Returns
// false, without calling put, when the format itself fails. args is left for
// the caller to end. A failing allocation of the large buffer throws
// std::bad_alloc.
template <class Put>
__attribute__((format(printf, 2, 0))) bool format_text(Put&& put, const char* fmt, va_list args) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  const int len = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (len < 0) return false;
  const auto size = static_cast<std::size_t>(len);
  if (size < sizeof small) {
    put(static_cast<const char*>(small), size);
  } else {
    std::vector<char> big(size + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    put(static_cast<const char*>(big.data()), size);
  }
  return true;
}

}  // namespace vx
