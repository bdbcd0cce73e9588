#pragma once

#include <cstdint>

namespace vx {
struct Run;
class Stream;

void walk_submission_table(Run& run, int control_end, Stream* control_file, Stream* list_out,
                           Stream* comments_out, Stream* merge_out, std::uint16_t& list_crc);

}  // namespace vx
