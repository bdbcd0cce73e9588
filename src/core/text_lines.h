// Reading text a whole line at a time, and the byte-order mark that editors
// put in front of a file.
#pragma once

#include <cstddef>
#include <string>

namespace vx {
class Stream;

// Control-file lines (statements and the submission table) are read whole,
// up to as many characters as an entry line.
inline constexpr std::size_t kControlLineMax = 1024;

// Reads the next line into line, without its line feed; false at the end of
// the data. A line longer than max characters is read on to its end and
// marked too_long; line then holds its first max characters.
bool read_whole_line(Stream& in, std::string& line, std::size_t max, bool& too_long);

// A line of the control file kept for later: its number in the file, its
// text (without the line feed; the first max characters of a line too long).
struct ControlLine {
  long number = 0;
  std::string text;
  bool too_long = false;
};

// The UTF-8 byte-order mark, skipped at the start of a control file or a
// segment.
inline constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Removes a byte-order mark from the start of text; true when there was one.
bool skip_byte_order_mark(std::string& text);
bool skip_byte_order_mark(char* text);

}  // namespace vx
