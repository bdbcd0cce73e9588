// The one place that decides the processor level: VORLIX_CPU lowers it,
// never raises it, and a setting it does not know lowers it to the baseline.
#include "platform/cpu_level.h"

#include <gtest/gtest.h>

#include "platform/env.h"
#include "platform/stream.h"
#include "support/cpu_levels.h"
#include "support/scoped_env.h"

namespace vx {
namespace {

TEST(CpuLevel, TheSettingLowersTheProcessorsLevel) {
  struct Case {
    const char* setting;
    CpuLevel processor;
    CpuLevel level;
  };
  const Case cases[] = {
      {nullptr, CpuLevel::Sse, CpuLevel::Sse},
      {nullptr, CpuLevel::Baseline, CpuLevel::Baseline},
      {"baseline", CpuLevel::Sse, CpuLevel::Baseline},
      {"sse", CpuLevel::Sse, CpuLevel::Sse},
      {"sse", CpuLevel::Baseline, CpuLevel::Baseline},  // never above the processor
      {"", CpuLevel::Sse, CpuLevel::Baseline},
      {"SSE", CpuLevel::Sse, CpuLevel::Baseline},  // a name it does not know
      {"avx512", CpuLevel::Sse, CpuLevel::Baseline},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cpu_level_for(c.setting, c.processor), c.level) << (c.setting != nullptr ? c.setting : "(not set)");
  }
}

TEST(CpuLevel, EveryLevelUpToTheTopHasItsName) {
  const std::vector<CpuLevel> levels = cpu_levels_up_to(CpuLevel::Sse);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(cpu_level_name(levels[0]), "baseline");
  EXPECT_EQ(cpu_level_name(levels[1]), "sse");
  EXPECT_EQ(cpu_levels_up_to(CpuLevel::Baseline), std::vector<CpuLevel>{CpuLevel::Baseline});
  // The tests here run at each level the processor has.
  EXPECT_EQ(test::levels_here().back(), processor_level());
}

TEST(CpuLevel, TheRunsEnvTakesTheSetting) {
  test::ScopedEnvVar lowered("VORLIX_CPU", "baseline");
  MemoryStream out;
  MemoryStream err;
  EXPECT_EQ(make_posix_env(&out, &err)->cpu_level(), CpuLevel::Baseline);
}

}  // namespace
}  // namespace vx
