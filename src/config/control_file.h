#pragma once

#include <string>
#include <string_view>

namespace vx {
struct Run;
class Stream;

// Reads the statements into the configuration; returns CONTROL_END_EOF,
// CONTROL_END_DATA or CONTROL_END_FILES. Errors end the run (255).
int read_control_file(Run& run, Stream& control);

// What carry_out_statement found besides a statement carried out (0), one
// in error (-1, its message printed) and DATA or FILES (their numbers).
inline constexpr int STATEMENT_UNKNOWN = -2;

// Carries out one statement line (read as the control file is: a comment
// after ";" and trailing white space are cut off first; an empty line is
// nothing to do). The configuration checks are not made. An error message
// begins with where: "FILE:LINE: " for a line of a control file.
int carry_out_statement(Run& run, char* line, std::string_view where = {});

// "FILE:LINE: " for a line of the control file (empty while no control
// file is named).
std::string control_line_place(const Run& run, long line);

}  // namespace vx
