// The line reader of a difference file: its commands run over the base list
// and yield the lines of the new list one at a time.
#pragma once

#include <cstddef>
#include <string>

namespace vx {
class Stream;

// Lines are read whole, as the difference file's writer counts them; a line
// of more than kDiffLineLimit characters (far beyond any list line) makes
// the difference file unusable.
inline constexpr std::size_t kDiffLineLimit = 64 * 1024;

struct DifferenceApplier {
  std::string line;                       // the line yielded last, its line feed included
  int count = 0;                          // lines left in the current command
  bool add_mode = false;                  // lines from the difference file (A) or the base (C)
  bool reference_pending = false;         // the first D still has to match the reference
  std::string reference;                  // the difference file's first line
};

// first: true on the first call for a difference file. 0 when the next line
// of the new file is in a.line, 1 at the regular end of the difference file,
// -1 on an error (unknown or negative command, a file that ends too early, a
// reference line that differs from the first dropped line, a line too long).
int next_difference_line(DifferenceApplier& a, bool first, Stream& base, Stream& diff);

}  // namespace vx
