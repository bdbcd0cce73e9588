/*
 * Cuts a stream into lines byte by byte, and drops a leading byte-order mark in place.
 */
#include "core/text_lines.h"

#include <cstring>

#include "platform/stream.h"

namespace vx {

bool read_whole_line(Stream& in, std::string& line, std::size_t max, bool& too_long) {
  line.clear();
  too_long = false;
  int c = in.getc();
  // Only an end before any character gives false; an empty line still returns true.
  if (c < 0) return false;
  for (; c >= 0 && c != '\n'; c = in.getc()) {
    if (line.size() < max) {
      line.push_back(static_cast<char>(c));
    } else {
      too_long = true;
    }
  }
  return true;
}

bool skip_byte_order_mark(std::string& text) {
  if (text.compare(0, 3, kByteOrderMark) != 0) return false;
  text.erase(0, 3);
  return true;
}

bool skip_byte_order_mark(char* text) {
  if (std::strncmp(text, kByteOrderMark, 3) != 0) return false;
  // The regions overlap, hence memmove; the + 1 brings the terminating NUL along.
  std::memmove(text, text + 3, std::strlen(text + 3) + 1);
  return true;
}

}  // namespace vx
