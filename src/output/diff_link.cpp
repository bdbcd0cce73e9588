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

// Position of the unlinked new line with the given hash, or -1. The key of
// the hash occurs once in the new chunk, so at most one line can match and
// the order of the search only decides how soon it is found: near the
// expected place first, widening alternately, then the rest in blocks.
int find_partner(const std::int32_t* slots, int count, int expected, std::int32_t hash) {
  constexpr int NEAR = 16;
  for (int d = 0; d <= NEAR; ++d) {
    int back = expected - d;
    int fwd = expected + d;
    if (back < 0 && fwd >= count) return -1;
    if (back >= 0 && back < count && slots[back] == hash) return back;
    if (d > 0 && fwd < count && slots[fwd] == hash) return fwd;
  }
  constexpr int BLOCK = 64;
  for (int start = 0; start < count; start += BLOCK) {
    int end = start + BLOCK < count ? start + BLOCK : count;
    bool any = false;
    for (int i = start; i < end; ++i) any |= slots[i] == hash;
    if (!any) continue;
    for (int i = start; i < end; ++i) {
      if (slots[i] == hash) return i;
    }
  }
  return -1;
}

}  // namespace

bool link_lines(DiffWork& work) {
  DiffList& old_list = work.old_list;
  DiffList& new_list = work.new_list;
  std::int32_t* os = old_list.slots;
  std::int32_t* ns = new_list.slots;
  const int old_count = old_list.line_count;
  const int new_count = new_list.line_count;

  // First pass: lines whose key occurs once in each chunk.
  int cursor = 0;
  for (int o = 0; o < old_count; ++o) {
    if (cursor < new_count) ++cursor;
    if (key_counter(old_list.key_counts, os[o]) != 1) continue;
    int m = find_partner(ns, new_count, cursor, os[o]);
    if (m >= 0) {
      link(os, o, ns, m);
      cursor = m;
    }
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
