// Entries that are published, but that some readers of the list will not
// take as they stand: lines longer than older programs read, and names
// whose bytes above 127 are published as '?'. The source processing asks
// for every accepted entry; the tests here are cheap for an ordinary line.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The published length of the entry: its eight fields and seven commas.
inline std::size_t published_length(const EntryFields& f) {
  return 7 + f.keyword.size() + f.number.size() + f.system_name.size() + f.location.size() +
         f.operator_name.size() + f.phone.size() + f.baud_rate.size() + f.flags.size();
}

// Whether there is anything to say of an accepted entry: fields as
// published, high_names the names that held a high byte as read (bits by
// FaultField, as split_entry gives them). This runs for every entry.
inline bool entry_has_warnings(const EntryFields& fields, unsigned high_names) {
  return high_names != 0 || published_length(fields) > kLongEntry;
}

// Adds to warnings what is to be said of one accepted entry (fields and
// high_names as for entry_has_warnings). The warnings have no severity (Severity::kNone).
void add_entry_warnings(const EntryFields& fields, unsigned high_names, std::vector<EntryFault>& warnings);

}  // namespace vx
