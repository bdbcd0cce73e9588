// The list's CRC-16: known values and the eight-bytes-at-a-time form.
#include "core/crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vx {
namespace {

std::uint16_t finished(std::uint16_t crc) { return crc16_step(0, crc16_step(0, crc)); }

TEST(Crc16, KnownValues) {
  EXPECT_EQ(finished(0), 0);
  EXPECT_EQ(finished(crc16_text("abc", 0)), 40406);
  EXPECT_EQ(finished(crc16_text("123456789", 0)), 0x31C3);
  EXPECT_EQ(crc16_step(0, 0x0100), 0x1021);  // the table entry T[1]
  EXPECT_EQ(crc16_text("", 0x1234), 0x1234);
}

TEST(Crc16, BlockFormEqualsByteSteps) {
  std::mt19937 random(12345);
  std::string data(5000, '\0');
  for (char& c : data) c = static_cast<char>(random() & 0xFF);
  for (std::size_t len : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 4999u, 5000u}) {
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
