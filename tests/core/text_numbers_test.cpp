// parse_number, skip_blanks and trim_trailing.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/text_numbers.h"

namespace vx {
namespace {

TEST(ParseNumber, ValueAndLengthOfNumericPart) {
  struct Case {
    const char* text;
    int value;
    int length;
  };
  const Case cases[] = {
      {"12", 12, 2},
      {"+12", 12, 3},
      {"0012", 12, 4},
      {"-5", -5, 2},
      {"12.5", 12, 4},  // '.' is passed, the value stops at it
      {"12/3,4", 12, 6},
      {"", 0, 0},
      {"0", 0, 1},
      {"000", 0, 3},
      {"1 2", 1, 1},   // the blank ends the scan after a digit
      {"12A", 12, 2},  // letters lie outside the range
      {"1+2", 1, 1},
      {"-+5", 0, 1},   // a second sign ends the scan and the value
      {" 12", 12, 3},  // one leading blank is passed
      {"  12", 12, 1}, // a second blank ends the scan
      {"\t7", 7, 2},
      {"abc", 0, 0},
      {"99999999999", INT_MAX, 11},
      {"-99999999999", INT_MIN, 12},
  };
  for (const Case& c : cases) {
    int value = -1;
    EXPECT_EQ(parse_number(c.text, value), c.length) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(TextScan, SkipBlanksAndTrimTrailing) {
  const char* text = " \t\r\n\v\fx y ";
  EXPECT_EQ(skip_blanks(text), text + 6);
  EXPECT_EQ(*skip_blanks("   "), '\0');

  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"abc \t\r\n", "abc"}, {"  a b  ", "  a b"}, {" \t\v\f\r\n", ""}, {"", ""}, {"x", "x"},
  };
  for (const Case& c : cases) {
    std::string buffer = c.text;
    EXPECT_EQ(std::string(trim_trailing(buffer.data())), c.trimmed) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace vx
