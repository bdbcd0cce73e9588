#pragma once

#include <string>

namespace vx {
struct Run;

// 1 when the new list equals the previous issue (and has been dropped),
// 0 when it now stands under its final name in list_path.
int compare_with_previous_output(Run& run, std::string& list_path, std::string& outfile_ext);

}  // namespace vx
