#pragma once

#include <cstdint>
#include <vector>

#include "core/text_lines.h"

namespace vx {
struct Run;
class Stream;

// Checks every line of the submission table (the lines that the control
// file holds behind FILES) before the run changes anything: a faulty line
// ends the run here (255), its place in the control file named.
void check_submission_table(Run& run, const std::vector<ControlLine>& table);
// Whether check_submission_table passes every line of the table.
bool submission_table_sound(const Run& run, const std::vector<ControlLine>& table);

void walk_submission_table(Run& run, const std::vector<ControlLine>& table, Stream* list_out,
                           Stream* comments_out, Stream* merge_out, std::uint16_t& list_crc);

}  // namespace vx
