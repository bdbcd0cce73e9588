// Duplicate numbers within the ranges of their levels: ranges restarted when
// a level is entered from above and taken back when it is returned to, the
// numbers of a rejected file forgotten, and ranges far larger than a
// network usually holds.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "nodelist/entry_kind.h"
#include "nodelist/hierarchy.h"
#include "nodelist_fixture.h"

namespace vx {
namespace {

struct DupRangeStep {
  int kind;
  int number;
  Severity severity;
  const char* message;  // "" when the number is new in its range
};

class DuplicateRanges : public test::NodelistTest {
 protected:
  // Checks each step in turn (none of them saving) against its result.
  void walk(const std::vector<DupRangeStep>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const DupRangeStep& st = steps[i];
      const EntryFault f = check_duplicate(stack, err, st.kind, st.number, false);
      EXPECT_EQ(f.severity, st.severity) << "step " << i << ": kind " << st.kind << " number " << st.number;
      EXPECT_EQ(f.text, st.message) << "step " << i;
    }
  }

  Severity check(int entry_kind, int n, bool save = false) { return check_duplicate(stack, err, entry_kind, n, save).severity; }

  DuplicateStack stack;
};

TEST_F(DuplicateRanges, LevelsGoingDownAndUp) {
  walk({
      {ENTRY_ZONE, 1, Severity::kNone, ""},
      {ENTRY_REGION, 10, Severity::kNone, ""},
      {ENTRY_HOST, 100, Severity::kNone, ""},
      {ENTRY_NODE, 1, Severity::kNone, ""},
      {ENTRY_POINT, 1, Severity::kNone, ""},
      {ENTRY_POINT, 1, Severity::kRefused, "Duplicate Point number -- \"1\""},
      {ENTRY_HUB, 2, Severity::kNone, ""},
      {ENTRY_POINT, 1, Severity::kNone, ""},  // the points of another node
      {ENTRY_HOLD, 1, Severity::kRefused, "Duplicate Node number -- \"1\""},
      {ENTRY_POINT, 2, Severity::kNone, ""},
      {ENTRY_HOST, 101, Severity::kNone, ""},
      {ENTRY_NODE, 1, Severity::kNone, ""},  // the nodes of another network
      {ENTRY_NODE, 2, Severity::kNone, ""},
      {ENTRY_NODE, 2, Severity::kRefused, "Duplicate Node number -- \"2\""},
      {ENTRY_HOST, 100, Severity::kRejected, "Duplicate Region or Network number -- \"100\""},
      {ENTRY_REGION, 10, Severity::kRejected, "Duplicate Region or Network number -- \"10\""},
      {ENTRY_HOST, 10, Severity::kRejected, "Duplicate Region or Network number -- \"10\""},
      {ENTRY_ZONE, 2, Severity::kNone, ""},
      {ENTRY_REGION, 10, Severity::kNone, ""},  // the regions of another zone
      {ENTRY_HOST, 100, Severity::kNone, ""},
      // A point straight below a zone: the node and point ranges both begin.
      {ENTRY_ZONE, 3, Severity::kNone, ""},
      {ENTRY_POINT, 3, Severity::kNone, ""},
      {ENTRY_NODE, 3, Severity::kNone, ""},
      {ENTRY_ZONE, 1, Severity::kRejected, "Duplicate Zone number -- \"1\""},
      {ENTRY_GLOBAL, 2, Severity::kRejected, "Duplicate Zone number -- \"2\""},
  });
}

TEST_F(DuplicateRanges, NumbersOfDeeperLevelsDoNotCount) {
  walk({
      {ENTRY_ZONE, 1, Severity::kNone, ""},
      {ENTRY_HOST, 100, Severity::kNone, ""},
      {ENTRY_NODE, 5, Severity::kNone, ""},
      {ENTRY_POINT, 7, Severity::kNone, ""},
      {ENTRY_POINT, 100, Severity::kNone, ""},
      {ENTRY_NODE, 7, Severity::kNone, ""},  // 7 was a point of node 5
      {ENTRY_NODE, 100, Severity::kNone, ""},
      {ENTRY_HOST, 5, Severity::kNone, ""},  // 5 was a node of net 100
      {ENTRY_HOST, 7, Severity::kNone, ""},
      {ENTRY_NODE, 1, Severity::kNone, ""},
      {ENTRY_ZONE, 100, Severity::kNone, ""},
      {ENTRY_ZONE, 5, Severity::kNone, ""},
  });
}

TEST_F(DuplicateRanges, RejectedFileLeavesNoNumbers) {
  // The coordinator's own segment: zone 1, region 10 with net 100.
  walk({{ENTRY_ZONE, 1, Severity::kNone, ""}, {ENTRY_REGION, 10, Severity::kNone, ""}, {ENTRY_HOST, 100, Severity::kNone, ""}, {ENTRY_NODE, 1, Severity::kNone, ""}});

  // A network file for net 200, with nodes and points, then rejected.
  EXPECT_EQ(check(ENTRY_HOST, 200, true), Severity::kNone);
  for (int node = 1; node <= 500; ++node) EXPECT_EQ(check(ENTRY_NODE, node), Severity::kNone);
  EXPECT_EQ(check(ENTRY_POINT, 1), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 300), Severity::kRefused);
  restore_duplicates(stack);

  // The same net again: nothing of the first one is left.
  EXPECT_EQ(check(ENTRY_HOST, 200, true), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 300), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 300), Severity::kRefused);
  // A rejected file whose own number was already taken leaves the range as
  // it was, with net 200 of the accepted file in it.
  EXPECT_EQ(check(ENTRY_HOST, 100, true), Severity::kRejected);
  EXPECT_EQ(check(ENTRY_NODE, 9), Severity::kNone);
  restore_duplicates(stack);
  EXPECT_EQ(check(ENTRY_HOST, 200, true), Severity::kRejected);
  restore_duplicates(stack);
  EXPECT_EQ(check(ENTRY_HOST, 100, true), Severity::kRejected);
  restore_duplicates(stack);
  EXPECT_EQ(check(ENTRY_HOST, 201, true), Severity::kNone);
  restore_duplicates(stack);

  // A node file rejected below its net: the net's nodes stay as they were.
  EXPECT_EQ(check(ENTRY_HOST, 300, true), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 4), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 5, true), Severity::kNone);
  EXPECT_EQ(check(ENTRY_POINT, 1), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 6), Severity::kNone);
  restore_duplicates(stack);
  EXPECT_EQ(check(ENTRY_NODE, 6), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 5), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 4), Severity::kRefused);

  // The ranges above are still those of the accepted files.
  EXPECT_EQ(check(ENTRY_HOST, 201), Severity::kNone);
  EXPECT_EQ(check(ENTRY_HOST, 200), Severity::kRejected);
  EXPECT_EQ(check(ENTRY_REGION, 10), Severity::kRejected);
  EXPECT_EQ(check(ENTRY_ZONE, 1), Severity::kRejected);
  EXPECT_EQ(check(ENTRY_ZONE, 2), Severity::kNone);
  EXPECT_EQ(err.data(), "");
}

TEST_F(DuplicateRanges, LargeNetworkWithDuplicatesAtItsFarEnd) {
  constexpr int kDupRangeNodes = 300000;
  EXPECT_EQ(check(ENTRY_HOST, 1, true), Severity::kNone);
  for (int node = 1; node <= kDupRangeNodes; ++node) {
    if (check(node % 100 == 1 ? ENTRY_HUB : ENTRY_NODE, node) != Severity::kNone) FAIL() << "node " << node;
  }
  EXPECT_EQ(check(ENTRY_NODE, 1), Severity::kRefused);
  EXPECT_EQ(check(ENTRY_NODE, kDupRangeNodes), Severity::kRefused);
  EXPECT_EQ(check_duplicate(stack, err, ENTRY_NODE, kDupRangeNodes - 1, false).text,
            "Duplicate Node number -- \"" + std::to_string(kDupRangeNodes - 1) + "\"");
  EXPECT_EQ(check(ENTRY_NODE, kDupRangeNodes + 1), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 0), Severity::kNone);
  // Numbers at the ends of int, and numbers that differ by a power of two.
  for (const int n : {INT_MIN, INT_MAX, -1, -kDupRangeNodes, 1 << 20, (1 << 20) + 16, 1 << 30}) {
    EXPECT_EQ(check(ENTRY_NODE, n), Severity::kNone) << n;
    EXPECT_EQ(check(ENTRY_NODE, n), Severity::kRefused) << n;
  }
  EXPECT_EQ(stack.count, kDupRangeNodes + 1 + 5 + 14);
  EXPECT_EQ(stack.capacity, kDupRangeNodes + 100);

  // The next network starts afresh.
  EXPECT_EQ(check(ENTRY_HOST, 2), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, kDupRangeNodes), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, INT_MIN), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, INT_MIN), Severity::kRefused);
  EXPECT_EQ(check(ENTRY_HOST, 1), Severity::kRejected);
  // The big one is set back as a rejected file.
  restore_duplicates(stack);
  EXPECT_EQ(check(ENTRY_HOST, 1, true), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 1), Severity::kNone);
  EXPECT_EQ(err.data(), "");
}

TEST_F(DuplicateRanges, NumbersBeyondAStackThatCannotGrowAreNotRecorded) {
  EXPECT_EQ(check(ENTRY_HOST, 1), Severity::kNone);
  for (int node = 1; node <= 99; ++node) EXPECT_EQ(check(ENTRY_NODE, node), Severity::kNone);
  ASSERT_EQ(stack.count, stack.capacity);
  stack.growth_enabled = false;  // as after a failed allocation
  EXPECT_EQ(check(ENTRY_NODE, 500), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 500), Severity::kNone) << "500 was not recorded";
  EXPECT_EQ(check(ENTRY_NODE, 99), Severity::kRefused);
  // Up a level and down again: room again for what the stack dropped.
  EXPECT_EQ(check(ENTRY_HOST, 2), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 500), Severity::kNone);
  EXPECT_EQ(check(ENTRY_NODE, 500), Severity::kRefused);
  EXPECT_EQ(stack.capacity, 100);
}

}  // namespace
}  // namespace vx
