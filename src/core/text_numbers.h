// Small text routines used across the program: blanks and decimal numbers.
#pragma once

namespace vx {

// Decimal value into value; returns the length of the numeric part.
int parse_number(const char* text, int& value);
const char* skip_blanks(const char* text);
char* skip_blanks(char* text);
char* trim_trailing(char* text);

// The six blank characters: space, tab, LF, VT, FF, CR.
inline bool is_blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace vx
