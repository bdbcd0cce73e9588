// What vorlix --check takes from a coordinator's control file (--config):
// the statements that decide how entries are checked, and the FILES table
// that tells which kind and number a segment of a given name must hold.
#pragma once

#include <string>
#include <vector>

#include "platform/stream.h"

#include "config/statement_context.h"
#include "intake/table_line.h"

namespace vx {
class MemoryStream;
class Stream;

struct CheckTable {
  bool present = false;           // the control file has a FILES table
  std::vector<TableLine> lines;   // its lines that name a file
};

// Carries out the list policies of the control file at path into ctx.cfg
// and reads its FILES table. The other statements (directories, messages,
// days) are passed over: they describe the coordinator's machine, not the
// list. False when the file cannot be read or a policy statement, a
// keyword or a table line is faulty; the faults are printed to err, each
// after "FILE:LINE: ". said is where the run's console goes: what a
// statement prints there is taken from it.
bool read_check_config(const StatementContext& ctx, const std::string& path, CheckTable& table, MemoryStream& said,
                       Console err);

// The table line whose file name the file name matches as a run's search
// would (NAME.* for a generic name, NAME.EXT exactly), letter case ignored;
// null when none does.
const TableLine* table_line_for(const CheckTable& table, const std::string& file_name);

}  // namespace vx
