// Directory scans on the host.
#pragma once

#include <string>
#include <vector>

namespace vx::platform {

// Bare names of the regular files of host directory dir that match the
// wildcard pattern, sorted by their upper-case form (ties by the name itself).
// Directories, symbolic links, devices and the like are never listed, nor
// names that are not safe for the program (see is_safe_name).
std::vector<std::string> list_plain_files(const std::string& dir, const std::string& pattern);
// The same; false with errno set when the directory cannot be opened or read.
bool list_plain_files(const std::string& dir, const std::string& pattern,
                      std::vector<std::string>& names);

}  // namespace vx::platform
