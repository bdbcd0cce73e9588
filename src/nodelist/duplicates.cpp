// The numbers used so far, by number level, and the check against them.
#include <new>

#include "nodelist/entry_error.h"
#include "nodelist/entry_kind.h"
#include "nodelist/hierarchy.h"
#include "platform/stream.h"

namespace vx {

namespace {

constexpr int kGrowth = 100;
const char* const kDuplicateLevelNames[4] = {"Zone", "Region or Network", "Node", "Point"};

void grow(Console err, DuplicateStack& s) {
  try {
    s.numbers.resize(static_cast<std::size_t>(s.capacity) + kGrowth);
    s.capacity += kGrowth;
  } catch (const std::bad_alloc&) {
    err.puts("WARNING -- Unable to allocate more space for number stack.\n");
    err.printf("           Duplicate number checking limited to %d numbers.\n", s.capacity);
    s.growth_enabled = false;
  }
}

// Forgets the set of a level; it is built again from the numbers when the
// level's range is next searched.
void unindex(DuplicateStack& s, int level) {
  s.range_sets[level].clear();
  s.range_indexed[level] = false;
}

// Builds the set of the current range if need be; false when there is no
// memory for it.
bool index_range(DuplicateStack& s) {
  if (s.range_indexed[s.level]) return true;
  NumberSet& set = s.range_sets[s.level];
  try {
    set.clear();
    for (int i = s.base; i < s.count; ++i) set.insert(s.numbers[static_cast<std::size_t>(i)]);
  } catch (const std::bad_alloc&) {
    set.clear();
    return false;
  }
  s.range_indexed[s.level] = true;
  return true;
}

// The search without a set: it finds the same, more slowly.
bool walk_range(const DuplicateStack& s, int number) {
  for (int i = s.base; i < s.count; ++i) {
    if (s.numbers[static_cast<std::size_t>(i)] == number) return true;
  }
  return false;
}

bool in_range(DuplicateStack& s, int number) {
  return index_range(s) ? s.range_sets[s.level].contains(number) : walk_range(s, number);
}

// Records number at the top of the stack, which has room for it; whether it
// was in the current range before.
bool record(DuplicateStack& s, int number) {
  // The top lies within the mark of a level above only when a rejected file
  // set the stack back: that level's range changes behind its set.
  for (int l = 0; l < s.level; ++l) {
    if (s.range_indexed[l] && s.level_marks[l][0] <= s.count && s.count < s.level_marks[l][1]) unindex(s, l);
  }
  bool found = false;
  if (!index_range(s)) {
    found = walk_range(s, number);
  } else {
    try {
      found = !s.range_sets[s.level].insert(number);
    } catch (const std::bad_alloc&) {
      unindex(s, s.level);
      found = walk_range(s, number);
    }
  }
  s.numbers[static_cast<std::size_t>(s.count++)] = number;
  return found;
}

}  // namespace

EntryFault check_duplicate(DuplicateStack& s, Console err, int kind, int number, bool save) {
  EntryFault fault;  // the one object returned, built in the caller's place
  const int m = level_of_kind(kind);
  if (m < 0 || m > 3) return fault;  // a line without a number level

  if (m < s.level) {
    // The ranges below m are left (their sets are given back); the set of m
    // still holds the range of its mark.
    for (int l = m + 1; l < 4; ++l) unindex(s, l);
    s.level = m;
    s.base = s.level_marks[m][0];
    s.count = s.level_marks[m][1];
  } else if (m > s.level) {
    // The current set now holds the range of the mark; the new ranges are empty.
    s.level_marks[s.level][0] = s.base;
    s.level_marks[s.level][1] = s.count;
    for (int l = s.level + 1; l < m; ++l) {
      s.level_marks[l][0] = s.count;
      s.level_marks[l][1] = s.count;
    }
    for (int l = s.level + 1; l <= m; ++l) {
      s.range_sets[l].clear();
      s.range_indexed[l] = true;
    }
    s.base = s.count;
    s.level = m;
  }

  if (save) {
    s.saved_level = s.level;
    s.saved_base = s.base;
    s.saved_count = s.count;
  }
  if (s.count == s.capacity && s.growth_enabled) grow(err, s);
  // The search and the recording look the number up once.
  const bool found = s.count < s.capacity ? record(s, number) : in_range(s, number);
  if (found) {
    fault = entry_fault(s.level <= 1 ? Severity::kRejected : Severity::kRefused, FIELD_NUMBER, "Duplicate %s number -- \"%d\"",
                        kDuplicateLevelNames[s.level], number);
  }
  return fault;
}

void restore_duplicates(DuplicateStack& s) {
  // The sets of the levels above both the current one and the saved one
  // still hold the ranges of their marks; the others are built anew.
  const int kept = s.level < s.saved_level ? s.level : s.saved_level;
  for (int l = kept; l < 4; ++l) unindex(s, l);
  s.level = s.saved_level;
  s.base = s.saved_base;
  s.count = s.saved_count;
}

}  // namespace vx
