// The processor level a run's fast paths may use: decided here, in one
// place, and obeyed by every fast path of the program. Each fast path has a
// portable version, which runs at the baseline level (and on processors
// without the instructions).
#pragma once

#include <string_view>
#include <vector>

namespace vx {

// Ordered: a level allows what every level below it allows.
enum class CpuLevel : int {
  Baseline = 0,  // portable C++ only
  Sse = 1,       // x86-64 (SSE2): scans and byte classes sixteen bytes at a time
};

// The highest level this processor runs.
CpuLevel processor_level();

// The level of a run given the setting of VORLIX_CPU (null: not set): the
// processor's own, or the one the setting names where that is lower. A
// setting that names no level ("", a typing error) lowers to the baseline:
// whoever sets it wants less, never more.
CpuLevel cpu_level_for(const char* setting, CpuLevel processor);

// The level's name as VORLIX_CPU spells it.
std::string_view cpu_level_name(CpuLevel level);

// Every level from the baseline up to top: what the tests run at.
std::vector<CpuLevel> cpu_levels_up_to(CpuLevel top);

}  // namespace vx
