// Line hashes, and the scan of the common line in a list's window: its end
// found by the platform's scan at the run's processor level, then hashed.
#pragma once

#include <cstdint>

#include "output/diff_list.h"
#include "platform/cpu_level.h"

namespace vx {

// A line as a scan found it.
struct ScannedLine {
  std::uint32_t hash;
  long long end;          // offset after the line
  long long text_length;  // of its text without the line feed; cooked: of its whole text
  DiffList::Kind kind;
  bool feed;              // the text ends with a line feed
};


// The common line, ended by a line feed (or a carriage return and a line
// feed) within the window and holding no NUL and no other carriage return.
// False for any other line, which the careful scan takes.
bool scan_line_in_window(CpuLevel level, const DiffList& list, long long start, ScannedLine& line);

}  // namespace vx
