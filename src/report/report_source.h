// What the report of a run is made from, all of it read only: the run's
// settings, the issue it is about (its day numbers, publication date and
// list) and the record of what it did.
#pragma once

#include "core/run_config.h"
#include "core/run_summary.h"

namespace vx {

struct ReportSource {
  const RunConfig& cfg;
  const RunState& st;
  const RunSummary& summary;
};

}  // namespace vx
