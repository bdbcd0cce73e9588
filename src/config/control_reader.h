// The control file read once, front to back: its statements, then the
// coordinator's own data behind DATA, then the submission table behind
// FILES (or behind the data). Every line is counted, so that messages can
// name its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_lines.h"

namespace vx {
class Stream;

class ControlReader {
 public:
  // line_number: the number of the line read last before the stream's
  // place (0 at the start of the file).
  explicit ControlReader(Stream& in, long line_number = 0) : in_(in), line_number_(line_number) {}
  ControlReader(const ControlReader&) = delete;
  ControlReader& operator=(const ControlReader&) = delete;

  // The next line whole, without its line feed: at most max characters (a
  // longer line is read on to its end and marked too_long). A byte-order
  // mark in front of the file is no part of its first line. False at the
  // end of the file.
  bool next_line(std::string& text, std::size_t max, bool& too_long);
  // The next line of the own data, read as the source-file processing reads
  // a line: at most kLineReadSize characters, up to a NUL as the processing
  // sees it (the line feed kept when it is there), or the whole piece when
  // the line is too long to be taken (too_long; its rest is passed over).
  // False at the end of the file.
  bool next_data_line(std::string& text, bool& too_long);
  // Passes over lines of the data that begin with none of firsts (see
  // Stream::skip_lines), counting them; returns how many.
  long skip_data_lines(std::string_view firsts);
  // The number of the line read last (0 before the first).
  long line_number() const { return line_number_; }
  Stream& stream() { return in_; }

 private:
  Stream& in_;
  long line_number_ = 0;
};

// The coordinator's own data behind DATA, as the source-file processing
// reads it: the lines as read, each with a line feed (a line too long to be
// taken keeps enough of itself to show that it is), and the number of the
// first of them in the control file. Data larger than the held limit is not
// held: it is read again from the control file, from byte offset start up
// to end (-1: its end), when the stream can go back there.
struct OwnData {
  std::string text;
  long first_line = 0;
  bool in_file = false;
  long long start = -1;
  long long end = -1;
  // Data in the file whose end was guessed from the file's last bytes
  // (read_own_data_once): end is where the line stands that would end it
  // there, end_line the number that line was given; the table's numbers
  // count on from it. The data's own reading finds where it really ends
  // (DataEnd).
  bool end_guessed = false;
  long end_line = 0;
};

inline constexpr std::size_t kHeldDataLimit = 4u << 20;

// Reads the data from behind the DATA line up to the end of the file or up
// to the line that ends it; true when that line was found: the submission
// table follows it. The data ends at the first line whose first field
// begins with FILES, in any letter case; a FILES line that stands where the
// data's first statement should is taken as that statement (and rejects
// the data), as is any other line there.
bool read_own_data(ControlReader& reader, OwnData& data, std::size_t held_limit = kHeldDataLimit);

// As read_own_data, but data too large to hold (a file larger than the
// held limit) is not read through for its end: the data is read once, by
// its processing. The table is taken from behind the first line of the
// file's last held_limit bytes that would end the data, and the end is
// marked as guessed: the processing's reading (DataEnd) tells whether the
// data really ends there.
bool read_own_data_once(ControlReader& reader, OwnData& data, std::size_t held_limit = kHeldDataLimit);

// Where the own data ends, told line by line as read_own_data reads it:
// a line before the first statement (empty but for blanks, or a comment)
// never ends it; behind that statement the first line that is not too long
// and whose first field begins with FILES does.
class DataEnd {
 public:
  // Whether the line (as next_data_line reads it, up to a NUL) ends the
  // data.
  bool ends(const char* line, bool too_long);
  bool statement_seen() const { return statement_seen_; }

 private:
  bool first_line_ = true;
  bool statement_seen_ = false;
};

// Reads the lines of the submission table to the end of the file.
std::vector<ControlLine> read_table_lines(ControlReader& reader);

// A line of the data that ends it: its first field begins with FILES, in
// any letter case.
bool ends_data_stream(const char* line);

}  // namespace vx
