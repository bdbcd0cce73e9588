// Helpers of the difference-file tests: running the comparison over texts
// held in memory, and a literal applier that rebuilds the new list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "output/diff_list.h"
#include "platform/cpu_level.h"
#include "platform/stream.h"

namespace vx::test {

// The lines joined, each followed by a line feed.
std::string join_lines(const std::vector<std::string>& lines);

// The commands (with the lines they insert) that the comparison writes for
// two list texts, with the given chunk capacity and forced copyright lines;
// line ends are plain line feeds.
std::string diff_commands(const std::string& old_text, const std::string& new_text,
                          int capacity = 16200, int forced_lines = 0);

// How a comparison is run: the streams' mode, the chunk capacity, the
// window of each list, forced copyright lines, and the processor level of
// the line scans.
struct DiffRun {
  StreamMode mode = StreamMode::Text;
  int capacity = 16200;
  std::size_t window = DIFF_WINDOW_BYTES;
  int forced_lines = 0;
  CpuLevel cpu = processor_level();
};

// The commands for two list texts compared as `how` says; *compared tells
// whether the comparison went through.
std::string diff_commands_run(const std::string& old_bytes, const std::string& new_bytes, const DiffRun& how,
                              bool* compared = nullptr);

// The list text as a text stream reads it: carriage returns dropped, the
// text ended at the byte 0x1A.
std::string as_text(const std::string& bytes);

struct Applied {
  bool ok = false;
  std::string error;    // why the application failed
  std::string text;     // the rebuilt list
};

// Applies a difference file body (commands and inserted lines, no reference
// line) to the old text, reading both in whole lines, as every applier
// does. Fails on a malformed command (count below 1, leading
// zero, anything after the digits), a file that ends too early, or old lines
// left over that no command accounts for. Carriage returns are dropped first.
Applied apply_commands(const std::string& old_text, const std::string& body);

// Splits a difference file into its reference line and the rest.
void split_reference(const std::string& diff, std::string& reference, std::string& body);

}  // namespace vx::test
