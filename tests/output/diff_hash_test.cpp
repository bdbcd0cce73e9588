// The line hash: its defined values, and the block form against the
// definition one character at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "output/diff_list.h"

namespace vx {
namespace {

// The definition: shift left, feed the new top bit into bit 0, xor the
// character as a signed 8-bit value; top bit set at the end.
std::uint32_t reference_hash(const std::string& text) {
  std::uint32_t h = 0;
  for (char c : text) {
    h <<= 1;
    if (h & 0x80000000u) h |= 1;
    h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  }
  return h | 0x80000000u;
}

TEST(LineHash, DefinedValues) {
  EXPECT_EQ(line_hash(""), 0x80000000u);
  EXPECT_EQ(line_hash("abc"), 0x80000123u);
  EXPECT_EQ(line_hash("abc\n"), 0x8000024Cu);
}

TEST(LineHash, MatchesTheDefinitionForAnyTextUpToAFullLine) {
  std::mt19937 rng(7);
  for (int round = 0; round < 4000; ++round) {
    std::size_t len = rng() % 160;
    std::string text;
    bool high = round % 3 == 0;  // characters from 0x80 up extend their sign
    for (std::size_t i = 0; i < len; ++i) {
      unsigned c = high ? 1 + rng() % 255 : 32 + rng() % 95;
      text += static_cast<char>(c);
    }
    ASSERT_EQ(line_hash(text.c_str()), reference_hash(text)) << "round " << round;
  }
}

}  // namespace
}  // namespace vx
