#pragma once

#include <cstdint>

namespace vx {
struct Run;
class Stream;

// Checks every line of the submission table that the control file holds
// after its statements (behind the DATA stream when there is one) before
// the run changes anything: a faulty line ends the run here (255). The
// control file is left where it was.
void check_submission_table(Run& run, int control_end, Stream* control_file);

void walk_submission_table(Run& run, int control_end, Stream* control_file, Stream* list_out,
                           Stream* comments_out, Stream* merge_out, std::uint16_t& list_crc);

}  // namespace vx
