// Statement hierarchy, duplicate numbers, private-node and point policies.
#pragma once

#include <string>
#include <vector>

namespace vx {
struct Run;

struct DuplicateStack {
  std::vector<int> numbers;  // capacity grows by 100 entries
  int capacity = 0;
  int count = 0;
  int level = 0;
  int base = 0;
  int level_marks[4][2] = {};  // (base, count) per level
  int saved_level = 0, saved_base = 0, saved_count = 0;
  bool growth_enabled = true;
};

struct HierarchyState {
  DuplicateStack stack;
  std::string private_phone;  // at most 31 characters
  std::string point_phone;    // at most 31 characters
};

int check_context(Run& run, int kind, int number, int expected, int& context, int level);
int check_duplicate(Run& run, int kind, int number, bool save);
void restore_duplicates(Run& run);

}  // namespace vx
