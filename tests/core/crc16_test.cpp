// The list's CRC-16: known values and the eight-bytes-at-a-time form.
#include "core/crc16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace vx {
namespace {

std::uint16_t finished(std::uint16_t crc) { return crc16_step(0, crc16_step(0, crc)); }

// The definition itself: the bits of the data, most significant first,
// shifted through a 16-bit register that takes the polynomial back each
// time a one falls off its top (the register holds the data mod P).
std::uint16_t crc16_by_bits(const char* data, std::size_t len, std::uint16_t crc) {
  unsigned r = crc;
  for (std::size_t i = 0; i < len; ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      const unsigned top = r & 0x8000;
      r = ((r << 1) | ((static_cast<unsigned char>(data[i]) >> bit) & 1u)) & 0xFFFF;
      if (top != 0) r ^= 0x1021;
    }
  }
  return static_cast<std::uint16_t>(r);
}

TEST(Crc16, KnownValues) {
  EXPECT_EQ(finished(0), 0);
  EXPECT_EQ(finished(crc16_text("abc", 0)), 40406);
  EXPECT_EQ(finished(crc16_text("123456789", 0)), 0x31C3);
  EXPECT_EQ(crc16_step(0, 0x0100), 0x1021);  // the table entry T[1]
  EXPECT_EQ(crc16_text("", 0x1234), 0x1234);
}

// Every length up to a few blocks, from every register, at odd starts: the
// block form (eight bytes by tables, in four lanes from 768 bytes on)
// against the definition.
TEST(Crc16, FastFormsEqualTheDefinition) {
  std::mt19937 random(2026);
  std::string data(400, '\0');
  for (char& c : data) c = static_cast<char>(random() & 0xFF);
  for (std::size_t len = 0; len <= 300; ++len) {
    for (int round = 0; round < 4; ++round) {
      const std::uint16_t start = round == 0 ? 0 : static_cast<std::uint16_t>(random());
      const std::size_t offset = random() % 64;
      ASSERT_EQ(crc16_bytes(data.data() + offset, len, start), crc16_by_bits(data.data() + offset, len, start))
          << len << " bytes from " << start;
    }
  }
  // The list's own form: a whole list in one call equals it line by line.
  std::uint16_t by_lines = 0;
  for (std::size_t at = 0; at < data.size(); at += 37)
    by_lines = crc16_bytes(data.data() + at, std::min<std::size_t>(37, data.size() - at), by_lines);
  EXPECT_EQ(by_lines, crc16_bytes(data.data(), data.size(), 0));
  EXPECT_EQ(by_lines, crc16_by_bits(data.data(), data.size(), 0));
}

TEST(Crc16, BlockFormEqualsByteSteps) {
  std::mt19937 random(12345);
  std::string data(5000, '\0');
  for (char& c : data) c = static_cast<char>(random() & 0xFF);
  for (std::size_t len : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 255u, 256u, 303u, 304u, 319u, 1000u, 4999u, 5000u}) {
    for (std::uint16_t start : {0x0000, 0xFFFF, 0x8001, 0x1D0F}) {
      const std::size_t offset = len < 5000 ? 5000 - len : 0;  // also unaligned starts
      std::uint16_t expected = start;
      for (std::size_t i = 0; i < len; ++i)
        expected = crc16_step(static_cast<unsigned char>(data[offset + i]), expected);
      EXPECT_EQ(crc16_bytes(data.data() + offset, len, start), expected) << len << " bytes";
    }
  }
}

}  // namespace
}  // namespace vx
