// The numbers used so far, by number level, and the check against them.
#include <cstdint>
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

// Whether number is among the entries [first, last). Every entry is looked
// at (there is no early exit), so the compiler compares several at a time;
// the range is one network's node numbers, walked for every line.
bool contains(const int* first, const int* last, int number) {
  int found = 0;
  for (const int* p = first; p != last; ++p) found |= static_cast<int>(*p == number);
  return found != 0;
}

std::uint64_t filter_bit(int number) { return std::uint64_t{1} << (static_cast<unsigned>(number) & 63u); }

// The filter of the current range, from its numbers.
void rebuild_filter(DuplicateStack& s) {
  s.range_filter = 0;
  for (int i = s.base; i < s.count; ++i) s.range_filter |= filter_bit(s.numbers[static_cast<std::size_t>(i)]);
}

}  // namespace

EntryFault check_duplicate(DuplicateStack& s, Console err, int kind, int number, bool save) {
  EntryFault fault;  // the one object returned, built in the caller's place
  const int m = level_of_kind(kind);
  if (m < 0 || m > 3) return fault;  // a line without a number level

  if (m < s.level) {
    s.level = m;
    s.base = s.level_marks[m][0];
    s.count = s.level_marks[m][1];
    rebuild_filter(s);
  } else if (m > s.level) {
    s.level_marks[s.level][0] = s.base;
    s.level_marks[s.level][1] = s.count;
    for (int l = s.level + 1; l < m; ++l) {
      s.level_marks[l][0] = s.count;
      s.level_marks[l][1] = s.count;
    }
    s.base = s.count;
    s.level = m;
    s.range_filter = 0;
  }

  const int* range = s.numbers.data();
  if ((s.range_filter & filter_bit(number)) != 0 && contains(range + s.base, range + s.count, number)) {
    fault = entry_fault(s.level <= 1 ? 2 : 1, FIELD_NUMBER, "Duplicate %s number -- \"%d\"",
                        kDuplicateLevelNames[s.level], number);
  }

  if (save) {
    s.saved_level = s.level;
    s.saved_base = s.base;
    s.saved_count = s.count;
  }
  if (s.count == s.capacity && s.growth_enabled) grow(err, s);
  if (s.count < s.capacity) {
    s.numbers[static_cast<std::size_t>(s.count++)] = number;
    s.range_filter |= filter_bit(number);
  }
  return fault;
}

void restore_duplicates(DuplicateStack& s) {
  s.level = s.saved_level;
  s.base = s.saved_base;
  s.count = s.saved_count;
  rebuild_filter(s);
}

}  // namespace vx
