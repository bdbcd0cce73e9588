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

// The register after eight more bytes: r * x^64 + b0 * x^56 + ... + b7.
inline unsigned eight_bytes(unsigned r, const unsigned char* p, const CrcTables& t) {
  return t[7][r >> 8] ^ t[6][r & 0xFF] ^ t[5][p[0]] ^ t[4][p[1]] ^ t[3][p[2]] ^ t[2][p[3]] ^ t[1][p[4]] ^ t[0][p[5]] ^
         (static_cast<unsigned>(p[6]) << 8) ^ p[7];
}

// a * b mod P, both below x^16.
unsigned multiply_mod(unsigned a, unsigned b) {
  unsigned r = 0;
  for (int bit = 15; bit >= 0; --bit) {
    r <<= 1;
    if ((r & 0x10000) != 0) r ^= 0x10000 | kPolynomial;
    if (((b >> bit) & 1) != 0) r ^= a;
  }
  return r;
}

// x^(8 n) mod P: what n bytes more move a register by.
unsigned x_power_bytes(std::size_t n) {
  unsigned result = 1;
  unsigned square = 0x100;  // x^8
  for (; n != 0; n >>= 1) {
    if ((n & 1) != 0) result = multiply_mod(result, square);
    square = multiply_mod(square, square);
  }
  return result;
}

// The shortest data taken in lanes.
constexpr std::size_t kLanesMinimum = 768;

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
  if (len >= kLanesMinimum) {
    // Four lanes of words side by side, so that the table lookups of one
    // do not wait on another's; each lane's register then moved over the
    // lanes after it.
    const std::size_t words = len / 8 / 4;
    const unsigned char* q = p + 8 * words;
    const unsigned char* u = q + 8 * words;
    const unsigned char* w = u + 8 * words;
    unsigned r1 = 0;
    unsigned r2 = 0;
    unsigned r3 = 0;
    for (std::size_t i = 0; i < words; ++i, p += 8, q += 8, u += 8, w += 8) {
      r = eight_bytes(r, p, t);
      r1 = eight_bytes(r1, q, t);
      r2 = eight_bytes(r2, u, t);
      r3 = eight_bytes(r3, w, t);
    }
    const unsigned shift = x_power_bytes(8 * words);
    r = multiply_mod(multiply_mod(multiply_mod(r, shift) ^ r1, shift) ^ r2, shift) ^ r3;
    p = w;
    len -= 32 * words;
  }
  while (len >= 8) {
    r = eight_bytes(r, p, t);
    p += 8;
    len -= 8;
  }
  std::uint16_t c = static_cast<std::uint16_t>(r);
  while (len-- > 0) c = crc16_step(*p++, c);
  return c;
}

}  // namespace vx
