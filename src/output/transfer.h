#pragma once

#include <string>

namespace vx {
struct Run;

// Moves (copy == 0) or copies source into dest_dir under dest_name; a
// generic dest_name takes this day number as extension.
void transfer_file(Run& run, int copy, const std::string& source, const std::string& dest_dir,
                   const std::string& dest_name);

}  // namespace vx
