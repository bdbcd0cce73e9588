// The hierarchy checks' run-wide state: the duplicate-number stack and the
// phones and flags kept for private nodes and points.
#pragma once

#include <string>
#include <vector>

#include "core/number_set.h"

namespace vx {

struct DuplicateStack {
  std::vector<int> numbers;  // capacity grows by 100 entries
  int capacity = 0;
  int count = 0;
  int level = 0;
  int base = 0;
  int level_marks[4][2] = {};  // (base, count) per level
  int saved_level = 0, saved_base = 0, saved_count = 0;
  bool growth_enabled = true;
  // The numbers of the ranges as sets, so that a number is looked up without
  // walking its range: that of the current level holds the range [base,
  // count), that of each level above it the range of its mark. A set that is
  // not indexed is built from the numbers when it is next searched.
  NumberSet range_sets[4];
  bool range_indexed[4] = {true, true, true, true};
};

struct HierarchyState {
  DuplicateStack stack;
  // The phones of the latest accepted statements at or below the PRIVATE and
  // POINTS levels. They hold the whole phone field, whatever its length.
  std::string private_phone;
  std::string point_phone;
  // The flags of a private node published with the PVT flag appended.
  std::string private_flags;
};

}  // namespace vx
