// Linking equal lines of the two chunks: unique lines first, then runs of
// equal lines grown forwards and backwards from every link.
#include <cstdint>

#include "output/diff_list.h"

namespace vx {

namespace {

inline unsigned key_counter(const std::uint8_t* table, std::int32_t hash) {
  auto key = static_cast<std::uint32_t>(hash) & 0xFFFFu;
  return (table[key >> 2] >> ((key & 3u) * 2)) & 3u;
}

inline void link(std::int32_t* old_slots, int o, std::int32_t* new_slots, int n) {
  old_slots[o] = n;
  new_slots[n] = o;
}

}  // namespace

bool link_lines(DiffWork& work) {
  DiffList& old_list = work.old_list;
  DiffList& new_list = work.new_list;
  std::int32_t* os = old_list.slots;
  std::int32_t* ns = new_list.slots;
  const int old_count = old_list.line_count;
  const int new_count = new_list.line_count;

  // First pass: lines whose key occurs once in each chunk. The key occurs
  // once in the new chunk, so one new line at most can have the hash, the
  // one the key table names: it matches when it is still unlinked (a linked
  // line holds a line number, never a hash) with the same hash.
  const std::int32_t* line_of_key = work.line_of_key.data();
  for (int o = 0; o < old_count; ++o) {
    if (key_counter(old_list.key_counts, os[o]) != 1) continue;
    const int m = line_of_key[static_cast<std::uint32_t>(os[o]) & 0xFFFFu];
    if (m < new_count && ns[m] == os[o]) link(os, o, ns, m);
  }

  // Second pass: forwards from every link and from the chunk starts.
  bool extending = true;
  int p = -1;
  for (int o = 0; o < old_count; ++o) {
    if (os[o] >= 0) {
      extending = true;
      p = os[o];
    } else if (extending) {
      ++p;
      if (p < new_count && ns[p] < 0 && ns[p] == os[o]) {
        link(os, o, ns, p);
      } else {
        extending = false;
      }
    }
  }

  // Third pass: backwards from every link and from the chunk ends.
  bool anchored = false;
  extending = true;
  p = new_count;
  for (int o = old_count - 1; o >= 0; --o) {
    if (os[o] >= 0) {
      extending = true;
      p = os[o];
      anchored = true;
    } else if (extending) {
      --p;
      if (p >= 0 && ns[p] < 0 && ns[p] == os[o]) {
        link(os, o, ns, p);
      } else {
        extending = false;
      }
    }
  }
  return anchored;
}

void cut_after_links(DiffWork& work) {
  for (DiffList* list : {&work.old_list, &work.new_list}) {
    int last = list->line_count - 1;
    while (last >= 0 && list->slots[last] < 0) --last;
    if (last + 1 < list->line_count) {
      list->line_count = last + 1;
      list->ends_unterminated = false;
    }
  }
}

}  // namespace vx
