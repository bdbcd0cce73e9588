#pragma once

#include <string>
#include <vector>

#include "core/run_config.h"

namespace vx {

// The switch table (MERGE, NAME, PROCESS, TEST, ZONE).
extern const KeywordEntry switch_keywords[];

// args[0] is the program name; the rest are switches and the control-file name.
void parse_command_line(RunConfig& cfg, const std::vector<std::string>& args);

}  // namespace vx
