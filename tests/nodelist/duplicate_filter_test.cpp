// The duplicate-number check skips the search of its range when a small
// filter shows the number is new. Random runs of statements at all levels,
// with saves and restores of rejected files, must find exactly the
// duplicates that a plain search of the stack finds.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "nodelist/entry_kind.h"
#include "nodelist/hierarchy.h"
#include "nodelist_fixture.h"

namespace vx {
namespace {

// The stack of numbers by level, searched plainly. Like the real one it
// keeps the numbers behind its count, which a move up to a level whose mark
// lies behind the count takes back into its range.
struct PlainStack {
  std::vector<int> numbers = std::vector<int>(100000);
  int count = 0;
  int level = 0;
  int base = 0;
  int marks[4][2] = {};
  int saved_level = 0, saved_base = 0, saved_count = 0;

  Severity check(int kind, int number, bool save) {
    const int m = level_of_kind(kind);
    if (m < level) {
      level = m;
      base = marks[m][0];
      count = marks[m][1];
    } else if (m > level) {
      marks[level][0] = base;
      marks[level][1] = count;
      for (int l = level + 1; l < m; ++l) marks[l][0] = marks[l][1] = count;
      base = count;
      level = m;
    }
    Severity result = Severity::kNone;
    for (int i = base; i < count; ++i) {
      if (numbers[static_cast<std::size_t>(i)] == number) result = level <= 1 ? Severity::kRejected : Severity::kRefused;
    }
    if (save) {
      saved_level = level;
      saved_base = base;
      saved_count = count;
    }
    numbers[static_cast<std::size_t>(count++)] = number;
    return result;
  }

  void restore() {
    level = saved_level;
    base = saved_base;
    count = saved_count;
  }
};

class DuplicateFilter : public test::NodelistTest {};

TEST_F(DuplicateFilter, FindsWhatAPlainSearchFinds) {
  const int kinds[] = {ENTRY_ZONE, ENTRY_REGION, ENTRY_HOST, ENTRY_HUB, ENTRY_NODE, ENTRY_HOLD, ENTRY_POINT};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    run.hierarchy.stack = DuplicateStack{};
    PlainStack plain;
    // Numbers that share filter bits (n, n + 64, n - 64) and negative ones.
    auto random_number = [&] { return static_cast<int>(random() % 300) - 40; };
    for (int step = 0; step < 3000; ++step) {
      const int choice = static_cast<int>(random() % 100);
      if (choice < 3) {
        restore_duplicates(run.hierarchy.stack);
        plain.restore();
        continue;
      }
      // Mostly nodes under the current host, now and then a step up.
      const int entry_kind = choice < 8 ? kinds[random() % 7] : (choice < 12 ? ENTRY_HOST : ENTRY_NODE);
      const bool save = random() % 50 == 0;
      const int n = random_number();
      ASSERT_EQ(check_duplicate(run.hierarchy.stack, err, entry_kind, n, save).severity, plain.check(entry_kind, n, save))
          << "seed " << seed << " step " << step << " kind " << entry_kind << " number " << n;
    }
  }
}

}  // namespace
}  // namespace vx
