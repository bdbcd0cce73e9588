// Entries that are published, but that some readers of the list will not
// take as they stand: lines longer than older programs read, and names
// whose bytes above 127 are published as '?'. The source processing asks
// for every accepted entry; the tests here are cheap for an ordinary line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/entry_state.h"

namespace vx {

// Older programs read a list line in pieces of this many characters.
inline constexpr std::size_t kLongEntry = 159;

// Whether [text, text + n) holds a byte of 128 or more.
bool has_high_byte(const char* text, std::size_t n);

// Adds to warnings what is to be said of one accepted entry: fields as
// published, split in the buffer [buffer, buffer_end) from a line of
// line_length characters; as_read is the line as it was read when it held a
// high byte (has_high_byte), empty otherwise. The warnings have severity 0.
void add_entry_warnings(const EntryFields& fields, std::size_t line_length, const char* buffer,
                        const char* buffer_end, std::string_view as_read, std::vector<EntryFault>& warnings);

}  // namespace vx
