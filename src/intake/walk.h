#pragma once

#include <cstdint>
#include <vector>

#include "core/severity.h"
#include "core/text_lines.h"
#include "platform/status.h"

namespace vx {
struct Run;
struct RunConfig;
struct RunState;
class Stream;

// Checks every line of the submission table (the lines that the control
// file holds behind FILES) before the run changes anything: a faulty line is
// the failure (255) that ends the run, its place in the control file (st)
// named.
Status check_submission_table(const RunConfig& cfg, const RunState& st, const std::vector<ControlLine>& table);

// Takes in the update of every line of the table: the worst severity of the
// files it took in or set aside (2 when one was rejected whole), or the
// failure that ends the run.
Result<Severity> walk_submission_table(Run& run, const std::vector<ControlLine>& table, Stream* list_out,
                                       Stream* comments_out, Stream* merge_out, std::uint16_t& list_crc);

}  // namespace vx
