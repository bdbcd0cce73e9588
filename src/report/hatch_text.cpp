/*
 * Builds one sentence per hatched file from the run's summary alone, keeping the recorded order
 * and any duplicates.
 */
#include "report/hatch_text.h"

#include "core/run_config.h"

namespace vx {

std::vector<std::string> hatch_summary_lines(const RunSummary& summary) {
  std::vector<std::string> lines;
  for (const HatchedFile& h : summary.hatched)
    lines.push_back("Hatched \"" + h.file + "\" into " + h.area + " for " + h.hub);
  return lines;
}

}  // namespace vx
