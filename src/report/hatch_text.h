// What the summary says of the files hatched into file echoes; nothing at
// all for a run that hatched none.
#pragma once

#include <string>
#include <vector>

#include "core/run_summary.h"

namespace vx {

// "Hatched "<file>" into <area> for <zone:net/node>", one line a file.
std::vector<std::string> hatch_summary_lines(const RunSummary& summary);

}  // namespace vx
