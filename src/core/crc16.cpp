#include "core/crc16.h"

#include <array>
#include <cstring>

namespace vx {

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

// tables[k][v] = v * x^(8 * (k + 2)) mod P. tables[0] is the classic table
// (v * x^16 mod P); the others let eight bytes be folded in at once.
using CrcTables = std::array<std::array<std::uint16_t, 256>, 8>;

CrcTables make_tables() {
  CrcTables t{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned r = v << 8;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? (r << 1) ^ kPolynomial : r << 1;
    t[0][v] = static_cast<std::uint16_t>(r);
  }
  // Multiplying by x^8 once more: shift by a byte and reduce the byte that
  // falls off the top through the classic table.
  for (std::size_t k = 1; k < t.size(); ++k) {
    for (unsigned v = 0; v < 256; ++v) {
      unsigned prev = t[k - 1][v];
      t[k][v] = static_cast<std::uint16_t>(((prev << 8) & 0xFFFF) ^ t[0][prev >> 8]);
    }
  }
  return t;
}

const CrcTables& crc_tables() {
  static const CrcTables tables = make_tables();
  return tables;
}

}  // namespace

std::uint16_t crc16_step(unsigned char byte, std::uint16_t crc) {
  return static_cast<std::uint16_t>(((crc << 8) | byte) ^ crc_tables()[0][crc >> 8]);
}

std::uint16_t crc16_text(const char* text, std::uint16_t crc) {
  return crc16_bytes(text, std::strlen(text), crc);
}

std::uint16_t crc16_bytes(const char* data, std::size_t len, std::uint16_t crc) {
  // The register holds the covered bytes mod P. Eight bytes at a time:
  // r' = r * x^64 + b0 * x^56 + ... + b7 (mod P); the last two bytes are of
  // degree below 16 and are added as they are.
  const CrcTables& t = crc_tables();
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  unsigned r = crc;
  while (len >= 8) {
    r = t[7][r >> 8] ^ t[6][r & 0xFF] ^ t[5][p[0]] ^ t[4][p[1]] ^ t[3][p[2]] ^ t[2][p[3]] ^
        t[1][p[4]] ^ t[0][p[5]] ^ (static_cast<unsigned>(p[6]) << 8) ^ p[7];
    p += 8;
    len -= 8;
  }
  std::uint16_t c = static_cast<std::uint16_t>(r);
  while (len-- > 0) c = crc16_step(*p++, c);
  return c;
}

}  // namespace vx
