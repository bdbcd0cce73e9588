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

// Why a difference file gave no verified file against one base.
struct DiffFault {
  enum Kind {
    NONE,
    EMPTY,          // the difference file has no reference line
    NO_REFERENCE,   // the base does not begin with the reference line
    BAD_COMMAND,    // line `line` of the difference file is not A, C or D with a count
    DIFF_ENDED,     // the difference file ended within the lines of a command
    BASE_ENDED,     // the base ended before the commands did
    NO_HEADER_CRC,  // the rebuilt file's first line states no CRC
    CRC_MISMATCH,   // the CRC stated in the rebuilt header and the one computed differ
  };
  Kind kind = NONE;
  long line = 0;               // BAD_COMMAND, DIFF_ENDED: the line of the difference file
  unsigned stated_crc = 0;     // CRC_MISMATCH
  unsigned computed_crc = 0;   // CRC_MISMATCH
};

struct DifferenceApplier {
  std::string line;                       // the line yielded last, its line feed included
  int count = 0;                          // lines left in the current command
  bool add_mode = false;                  // lines from the difference file (A) or the base (C)
  bool reference_pending = false;         // the first D still has to match the reference
  std::string reference;                  // the difference file's first line
  long diff_lines = 0;                    // lines of the difference file read so far
  long command_line = 0;                  // the line of the command under way
  DiffFault fault;                        // why the last call gave kFault
};

// What one step of the applier gave: the next line of the new file (in
// a.line), the regular end of the difference file, or an error (unknown or
// negative command, a file that ends too early, a reference line that
// differs from the first dropped line, a line too long), told in a.fault.
enum class DiffStep { kLine, kEnd, kFault };

// first: true on the first call for a difference file.
DiffStep next_difference_line(DifferenceApplier& a, bool first, Stream& base, Stream& diff);

// The fault in a few words for the submitter and the coordinator, against
// the base named base_name: "Applied to NET5.070, it rebuilds a file whose
// first line states CRC 12345, but its CRC is 23456", say.
std::string diff_fault_text(const DiffFault& fault, const std::string& base_name);

}  // namespace vx
