#pragma once

#include <string>
#include <vector>

namespace vx {
struct Run;

// args[0] is the program name; the rest are switches and the control-file name.
void parse_command_line(Run& run, const std::vector<std::string>& args);

}  // namespace vx
