// The byte scans at every processor level against the same questions asked
// byte by byte: texts of every length around the words' and pieces' edges,
// with the bytes looked for, high bytes and NULs in every place.
#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include "support/cpu_levels.h"

#include <random>
#include <string>

namespace vx {
namespace {

std::string random_text(std::mt19937& random, std::size_t length) {
  // Other control bytes too (a tab, 0x01, 0x1F): the portable scan passes
  // over them when they are not looked for.
  static const char kBytes[] = {',', ':', '@', '.', '-', 'a', 'Z', 'q', '0', '9', '/', '`', '{', '\0', '\r', '\n',
                                '\x1A', static_cast<char>(0xC4), static_cast<char>(0x80), ' ', '\t', '\x01', '\x1F'};
  std::string text(length, ' ');
  for (char& c : text) c = kBytes[random() % sizeof kBytes];
  return text;
}

class ByteScan : public ::testing::TestWithParam<CpuLevel> {};
VX_AT_EVERY_LEVEL(ByteScan);

TEST(ByteBlocks, ClassesOfUpToSixtyFourBytes) {
  std::mt19937 random(64);
  for (std::size_t length = 0; length <= 80; ++length) {
    for (int round = 0; round < 20; ++round) {
      // The text lies inside more bytes, which must not be looked at.
      const std::string around = random_text(random, length + 32);
      const char* text = around.data() + 16;
      const ByteBlock64 block(text, length);
      std::uint64_t commas = 0;
      std::uint64_t highs = 0;
      std::uint64_t digits = 0;
      std::uint64_t letters = 0;
      for (std::size_t i = 0; i < length && i < 64; ++i) {
        const char c = text[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (c == ',') commas |= bit;
        if (c == static_cast<char>(0x80)) highs |= bit;
        if (c >= '0' && c <= '9') digits |= bit;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters |= bit;
      }
      ASSERT_EQ(block.equal(','), commas) << length;
      ASSERT_EQ(block.equal(static_cast<char>(0x80)), highs) << length;
      ASSERT_EQ(block.between('0', '9'), digits) << length;
      ASSERT_EQ(block.letters(), letters) << length;
      EXPECT_EQ(block.equal('\0') & ~bits_below(length), 0u) << length;
    }
  }
}

TEST_P(ByteScan, FirstOfAFewBytes) {
  std::mt19937 random(3);
  for (std::size_t length = 0; length <= 70; ++length) {
    for (int round = 0; round < 20; ++round) {
      const std::string text = random_text(random, length);
      const char* end = text.data() + text.size();
      const char* expected = text.data();
      while (expected < end && *expected != ',' && *expected != '\r' && *expected != '\n') ++expected;
      ASSERT_EQ((find_first_of<',', '\r', '\n'>(GetParam(), text.data(), end)), expected) << length;
      // Control bytes alone, as a line's read looks for them.
      const char* line_end = text.data();
      while (line_end < end && *line_end != '\n' && *line_end != '\r' && *line_end != '\x1A' && *line_end != '\0')
        ++line_end;
      ASSERT_EQ((find_first_of<'\n', '\r', '\x1A', '\0'>(GetParam(), text.data(), end)), line_end) << length;
    }
  }
}

}  // namespace
}  // namespace vx
