// What the summary and the report page say of the files hatched into file
// echoes; nothing at all for a run that hatched none.
#pragma once

#include <string>
#include <vector>

#include "core/run_summary.h"

namespace vx {

// "Hatched "<file>" into <area> for <zone:net/node>", one line a file.
std::vector<std::string> hatch_summary_lines(const RunSummary& summary);

// The report page's table of the files hatched (its HTML lines).
std::vector<std::string> hatch_page_lines(const RunSummary& summary);

}  // namespace vx
