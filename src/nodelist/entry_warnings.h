// Entries that are published, but that some readers of the list will not
// take as they stand: lines longer than older programs read, and names
// whose bytes above 127 are published as '?'. The source processing asks
// for every accepted entry; the tests here are cheap for an ordinary line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/entry_state.h"
#include "platform/byte_scan.h"

namespace vx {

// Older programs read a list line in pieces of this many characters.
inline constexpr std::size_t kLongEntry = 159;

// Whether [text, text + n) holds a byte of 128 or more, a word at a time
// (this runs for every line read).
inline bool has_high_byte(const char* text, std::size_t n) {
  std::uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) seen |= load_word(text + i);
  for (; i < n; ++i) seen |= static_cast<unsigned char>(text[i]);
  return (seen & kHighBits) != 0;
}

// Adds to warnings what is to be said of one accepted entry: fields as
// published; as_read is the line as it was read when it held a high byte
// (has_high_byte), empty otherwise. The warnings have severity 0.
void add_entry_warnings(const EntryFields& fields, std::string_view as_read, std::vector<EntryFault>& warnings);

}  // namespace vx
