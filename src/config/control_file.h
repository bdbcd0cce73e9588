#pragma once

#include <string>
#include <string_view>

#include "config/control_reader.h"
#include "config/statement_context.h"
#include "core/run_config.h"
#include "platform/status.h"

namespace vx {

// Reads the statements into the configuration and makes the configuration
// checks; tells where the statements ended. Errors in the statements or the
// configuration, already printed, fail with "Errors in configuration file"
// (255); a read error fails with 254.
Result<ControlEnd> read_control_file(const StatementContext& ctx, ControlReader& control);

// Reads what follows the statements (control_end tells what that is) into
// the run state: the own data behind DATA and the submission table. A read
// error fails with 254.
[[nodiscard]] Status read_control_rest(RunState& st, ControlReader& control, ControlEnd control_end);

// What carry_out_statement did with a line.
enum class StatementOutcome {
  kCarriedOut,  // carried out, or an empty line: nothing to do
  kFaulty,      // in error, its message printed
  kUnknown,     // an unknown keyword, its message printed
  kData,        // DATA: the statements end, the own data follows
  kFiles,       // FILES: the statements end, the submission table follows
};

// Carries out one statement line (read as the control file is: a comment
// after ";" and trailing white space are cut off first; an empty line is
// nothing to do). The configuration checks are not made. An error message
// begins with where: "FILE:LINE: " for a line of a control file.
StatementOutcome carry_out_statement(const StatementContext& ctx, char* line, std::string_view where = {});

// "FILE:LINE: " for a line of the control file (empty while no control
// file is named).
std::string control_line_place(const RunState& st, long line);

}  // namespace vx
