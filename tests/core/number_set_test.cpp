// The number set against a standard set: numbers of every range (the small
// ones kept as bits, negative and large ones hashed, INT_MIN and INT_MAX),
// added twice, looked up, and the set emptied on the way.
#include "core/number_set.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>

namespace vx {
namespace {

TEST(NumberSet, AgreesWithAStandardSet) {
  std::mt19937 random(21);
  NumberSet set;
  std::set<int> expected;
  auto some_number = [&]() -> int {
    switch (random() % 6) {
      case 0: return static_cast<int>(random() % 200);
      case 1: return static_cast<int>(random() % 40000);
      case 2: return static_cast<int>(random() % 3000000);  // on both sides of the bits' limit
      case 3: return -static_cast<int>(random() % 1000);
      case 4: return random() % 2 == 0 ? INT_MIN : INT_MAX;
      default: return static_cast<int>(random());
    }
  };
  for (int step = 0; step < 200000; ++step) {
    if (step % 50000 == 49999) {
      set.clear();
      expected.clear();
    }
    const int number = some_number();
    if (random() % 3 == 0) {
      ASSERT_EQ(set.contains(number), expected.count(number) == 1) << number;
    } else {
      ASSERT_EQ(set.insert(number), expected.insert(number).second) << number;
    }
    ASSERT_EQ(set.size(), expected.size());
  }
}

}  // namespace
}  // namespace vx
