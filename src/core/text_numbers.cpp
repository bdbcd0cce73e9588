// Small text routines used across the program.
#include <climits>
#include <cstring>

#include "core/text_numbers.h"

namespace vx {

const char* skip_blanks(const char* text) {
  while (is_blank(static_cast<unsigned char>(*text))) ++text;
  return text;
}

char* skip_blanks(char* text) {
  while (is_blank(static_cast<unsigned char>(*text))) ++text;
  return text;
}

char* trim_trailing(char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0 && is_blank(static_cast<unsigned char>(text[length - 1]))) --length;
  text[length] = '\0';
  return text;
}

int parse_number(const char* text, int& value) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);

  // The value, read like a base-10 string-to-integer conversion: leading
  // blanks, one sign, digits. Values beyond the range of int stay at its
  // limit instead of wrapping.
  const unsigned char* v = p;
  while (is_blank(*v)) ++v;
  bool negative = false;
  if (*v == '+' || *v == '-') negative = *v++ == '-';
  long long magnitude = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; *v >= '0' && *v <= '9'; ++v) {
    magnitude = magnitude * 10 + (*v - '0');
    if (magnitude > limit) magnitude = limit;
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);

  // The length of the numeric part: characters from tab to '9' are passed;
  // a blank or sign ends it once a digit, blank or sign has been seen.
  bool started = false;
  int count = 0;
  for (;; ++p, ++count) {
    const unsigned char c = *p;
    if (c < '\t' || c > '9') break;
    if (c == '\t' || c == ' ' || c == '+' || c == '-') {
      if (started) break;
      started = true;
    } else if (c >= '0') {
      started = true;
    }
  }
  return count;
}

}  // namespace vx
