// The work area: one block, made smaller in steps of 100 lines when memory
// is short.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "output/diff_list.h"

namespace vx {
namespace {

std::vector<std::size_t> tried;
std::size_t available = 0;

// Notes the request before answering it, so refused sizes stay in `tried` too. The list is shared,
// and tests that use it clear it first.
unsigned char* limited(std::size_t bytes) {
  tried.push_back(bytes);
  return bytes <= available ? new unsigned char[bytes] : nullptr;
}

TEST(DiffWorkArea, FullSizeWhenMemoryAllows) {
  int capacity = 0;
  auto area = get_work_area(capacity);
  ASSERT_TRUE(area);
  EXPECT_EQ(capacity, 16200);
  EXPECT_EQ(diff_work_area_bytes(capacity), 162368u);
}

TEST(DiffWorkArea, SmallerInStepsOfHundredLines) {
  tried.clear();
  // The area takes 32768 bytes plus 8 for each line. Room for 16050 lines refuses 16200 and 16100
  // and grants 16000, hence the three sizes below.
  available = 32768 + 8 * 16050;
  int capacity = 0;
  auto area = get_work_area(capacity, limited);
  ASSERT_TRUE(area);
  EXPECT_EQ(capacity, 16000);
  EXPECT_EQ(tried, (std::vector<std::size_t>{162368, 161568, 160768}));
}

TEST(DiffWorkArea, NoneEvenForHundredLines) {
  tried.clear();
  available = 0;
  int capacity = 0;
  EXPECT_FALSE(get_work_area(capacity, limited));
  ASSERT_EQ(tried.size(), 162u);  // 16200, 16100, ... 100 lines
  // 100 lines still ask for 33568 bytes; no request for zero lines follows.
  EXPECT_EQ(tried.back(), 32768u + 800u);
}

}  // namespace
}  // namespace vx
