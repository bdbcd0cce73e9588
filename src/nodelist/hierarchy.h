// Statement hierarchy, duplicate numbers, private-node and point policies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {
struct Run;

// The context of a source file before any statement has set it. The checks
// then take the file's level as the context, and ZONE in a composite list,
// so that a list may begin with its own top statements.
inline constexpr int CONTEXT_UNSET = -1;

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

int check_context(Run& run, int kind, int number, int expected, int& context, int level);
int check_duplicate(Run& run, int kind, int number, bool save);
void restore_duplicates(Run& run);

}  // namespace vx
