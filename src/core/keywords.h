// Keyword tables and the abbreviation rule used by every keyword lookup.
#pragma once

#include <string_view>

#include "core/run_config.h"

namespace vx {

// A letter a-z in upper case; every other byte as it is (names and keywords
// are ASCII, whatever the locale).
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// A digit 0-9.
constexpr bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Selects the first row of which the word is a leading part, or whose keyword
// agrees with the word on more than the row's significant length; returns the
// row's value, or the end row's value when no row is selected.
int lookup_keyword(std::string_view word, const KeywordEntry* table);

}  // namespace vx
