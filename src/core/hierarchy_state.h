// The hierarchy checks' run-wide state: the duplicate-number stack and the
// phones and flags kept for private nodes and points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  // Bit (n mod 64) is set for every number n of the current range, so that
  // most numbers are known to be new without searching the range.
  std::uint64_t range_filter = 0;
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
