// The byte scans at every processor level against the same questions asked
// byte by byte: texts of every length around the words' and pieces' edges,
// with the bytes looked for, high bytes and NULs in every place.
#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include "support/cpu_levels.h"

#include <random>
#include <string>
#include <string_view>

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

TEST_P(ByteScan, ClassesOfUpToSixtyFourBytes) {
  std::mt19937 random(64);
  for (std::size_t length = 0; length <= 80; ++length) {
    for (int round = 0; round < 20; ++round) {
      // The text lies inside more bytes, which must not be looked at.
      const std::string around = random_text(random, length + 32);
      const char* text = around.data() + 16;
      const ByteBlock64 block(GetParam(), text, length);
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

// Every set of bytes the program scans for (the field split, the text copy,
// the line read, the difference scan: each its own instance of the scan),
// against the first of its bytes found one by one. Texts of every length up
// to 40 with few of the bytes looked for and many tabs, so that a byte
// looked for, or another control byte passed over, falls in the whole
// words, the sixteen-byte steps and the last few bytes alike.
TEST_P(ByteScan, EverySetOfBytesTheProgramScansFor) {
  using Scan = const char* (*)(CpuLevel, const char*, const char*);
  struct Set {
    std::string_view bytes;
    Scan scan;
  };
  const Set sets[] = {
      {std::string_view(",\r\n"), find_first_of<',', '\r', '\n'>},
      {std::string_view("\r\x1A"), find_first_of<'\r', '\x1A'>},
      {std::string_view("\n\r\x1A\0", 4), find_first_of<'\n', '\r', '\x1A', '\0'>},
      {std::string_view("\n\r\0\x1A", 4), find_first_of<'\n', '\r', '\0', '\x1A'>},
  };
  std::mt19937 random(33);
  for (const Set& set : sets) {
    for (std::size_t length = 0; length <= 40; ++length) {
      for (int round = 0; round < 30; ++round) {
        std::string text = random_text(random, length);
        // Few of the bytes looked for, so that most texts hold a stretch
        // without them: each one kept with a chance of one in four.
        for (char& c : text) {
          if (set.bytes.find(c) != std::string_view::npos && random() % 4 != 0) c = '\t';
        }
        const char* end = text.data() + text.size();
        const char* expected = text.data();
        while (expected < end && set.bytes.find(*expected) == std::string_view::npos) ++expected;
        ASSERT_EQ(set.scan(GetParam(), text.data(), end), expected)
            << "set " << static_cast<int>(&set - sets) << ", length " << length;
      }
    }
  }
}

}  // namespace
}  // namespace vx
