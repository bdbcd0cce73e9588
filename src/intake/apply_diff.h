// The line reader of a difference file: its commands run over the base list
// and yield the lines of the new list one at a time.
#pragma once

#include <cstddef>

namespace vx {
class Stream;

// Lines are read in pieces of at most 159 characters.
inline constexpr int kDiffLineBuffer = 160;

struct DifferenceApplier {
  char line[kDiffLineBuffer] = {};       // the line yielded last (NUL-terminated)
  // True when the line is a piece cut off by the buffer: the text goes on in
  // the next piece, so it carries no line end of its own.
  bool line_cut = false;
  int count = 0;                          // lines left in the current command
  bool add_mode = false;                  // lines from the difference file (A) or the base (C)
  bool reference_pending = false;         // the first D still has to match the reference
  char reference[kDiffLineBuffer] = {};   // the difference file's first line
};

// first: true on the first call for a difference file. 0 when the next line
// of the new file is in a.line, 1 at the regular end of the difference file,
// -1 on an error (unknown or negative command, a file that ends too early, a
// reference line that differs from the first dropped line).
int next_difference_line(DifferenceApplier& a, bool first, Stream& base, Stream& diff);

// Reads at most n-1 bytes up to and including a line feed into buf (NUL
// terminated). Returns the number of bytes read (0 at the end of the data).
int read_piece(Stream& in, char* buf, int n);

}  // namespace vx
