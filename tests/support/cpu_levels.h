// The processor levels a test runs at: every one this machine has, the
// baseline first, so that each fast path and its portable version are both
// tested here.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cpu_level.h"

namespace vx::test {

inline std::vector<CpuLevel> levels_here() { return cpu_levels_up_to(processor_level()); }

inline std::string level_test_name(const ::testing::TestParamInfo<CpuLevel>& info) {
  return std::string(cpu_level_name(info.param));
}

}  // namespace vx::test

// A suite of TEST_P(suite, ...) over CpuLevel, run at every level here.
#define VX_AT_EVERY_LEVEL(suite)                                                                 \
  INSTANTIATE_TEST_SUITE_P(Levels, suite, ::testing::ValuesIn(::vx::test::levels_here()), \
                           ::vx::test::level_test_name)
