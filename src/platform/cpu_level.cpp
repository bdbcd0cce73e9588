/*
 * Settles a run's level from the processor's and an optional setting; one table serves name
 * lookups both ways and the list of levels.
 */
#include "platform/cpu_level.h"

namespace vx {

namespace {

struct LevelName {
  CpuLevel level;
  std::string_view name;
};
// Kept in ascending order, which cpu_levels_up_to passes on to its result.
constexpr LevelName kLevelNames[] = {
    {CpuLevel::Baseline, "baseline"},
    {CpuLevel::Sse, "sse"},
};

}  // namespace

CpuLevel processor_level() {
#if defined(__SSE2__)
  // Every x86-64 processor has SSE2.
  return CpuLevel::Sse;
#else
  return CpuLevel::Baseline;
#endif
}

CpuLevel cpu_level_for(const char* setting, CpuLevel processor) {
  // Must come first: comparing a string_view with a null pointer is undefined.
  if (setting == nullptr) return processor;
  for (const LevelName& row : kLevelNames) {
    // The lower of the two: "sse" on a Baseline processor gives Baseline.
    if (row.name == setting) return row.level < processor ? row.level : processor;
  }
  return CpuLevel::Baseline;
}

std::string_view cpu_level_name(CpuLevel level) {
  for (const LevelName& row : kLevelNames) {
    if (row.level == level) return row.name;
  }
  return "baseline";
}

std::vector<CpuLevel> cpu_levels_up_to(CpuLevel top) {
  std::vector<CpuLevel> levels;
  for (const LevelName& row : kLevelNames) {
    if (row.level <= top) levels.push_back(row.level);
  }
  return levels;
}

}  // namespace vx
