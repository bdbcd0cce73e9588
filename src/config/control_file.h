#pragma once

#include <string>
#include <string_view>

#include "config/control_reader.h"

namespace vx {
struct Run;
struct RunState;

// Reads the statements into the configuration; returns CONTROL_END_EOF,
// CONTROL_END_DATA or CONTROL_END_FILES. Errors end the run (255).
int read_control_file(Run& run, ControlReader& control);

// Reads what follows the statements (control_end tells what that is) into
// the run state: the own data behind DATA and the submission table. A read
// error ends the run (254).
void read_control_rest(RunState& st, ControlReader& control, int control_end);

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
