// Entries that are published, but that some readers of the list will not
// take as they stand: lines longer than older programs read, and names
// whose bytes above 127 are published as '?'. The source processing asks
// for every accepted entry; the tests here are cheap for an ordinary line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/entry_state.h"
#include "core/run_config.h"

namespace vx {

// Older programs read a list line in pieces of this many characters.
inline constexpr std::size_t kLongEntry = 159;

// Whether [text, text + n) holds a byte of 128 or more: sixteen bytes at a
// time, the last eight read overlapping those before (this runs for every
// line read).
inline bool has_high_byte(const char* text, std::size_t n) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  if (n < 8) {
    unsigned seen = 0;
    for (std::size_t i = 0; i < n; ++i) seen |= static_cast<unsigned char>(text[i]);
    return (seen & 0x80) != 0;
  }
  std::uint64_t seen = 0;
  std::uint64_t a;
  std::uint64_t b;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    std::memcpy(&a, text + i, sizeof a);
    std::memcpy(&b, text + i + 8, sizeof b);
    seen |= a | b;
  }
  if (i + 8 <= n) {
    std::memcpy(&a, text + i, sizeof a);
    seen |= a;
  }
  std::memcpy(&b, text + n - 8, sizeof b);
  return ((seen | b) & kHigh) != 0;
}

// What an entry may be checked against: the buffer [buffer, buffer_end) its
// fields were split in, and the length of the longest word published for a
// kind (longest_kind_word), which the keyword is at most.
struct EntrySpan {
  const char* buffer;
  const char* buffer_end;
  std::size_t keyword_bound;
};

std::size_t longest_kind_word(const RunConfig& cfg);

// Adds to warnings what is to be said of one accepted entry: fields as
// published, split in span from a line of line_length characters; as_read
// is the line as it was read when it held a high byte (has_high_byte),
// empty otherwise. The warnings have severity 0.
void add_entry_warnings(const EntryFields& fields, std::size_t line_length, const EntrySpan& span,
                        std::string_view as_read, std::vector<EntryFault>& warnings);

}  // namespace vx
