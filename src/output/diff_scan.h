// Line hashes, and the scan of the common line in a list's window: found
// and hashed in blocks of 16 (or 32, where the processor has the
// instructions) in one pass.
#pragma once

#include <cstdint>

#include "output/diff_list.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define VX_DIFF_WIDE_SCAN 1
#endif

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
bool scan_line_in_window(const DiffList& list, long long start, ScannedLine& line);
// The same in blocks of 32; only where wide_scan_runs().
bool scan_line_in_window_wide(const DiffList& list, long long start, ScannedLine& line);
// Whether the processor has the instructions of the wide scan.
bool wide_scan_runs();

}  // namespace vx
