#include "platform/crc16_fold.h"

#include <array>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VX_HAVE_CLMUL 1
#endif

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

// x^n mod P.
constexpr std::uint64_t x_power_mod(int n) {
  unsigned r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if ((r & 0x10000) != 0) r ^= 0x10000 | kPolynomial;
  }
  return r;
}

// The register for eight bytes standing alone (big-endian in u): u mod P.
unsigned reduce_eight_bytes(std::uint64_t u, const CrcTables& t) {
  return t[5][(u >> 56) & 0xFF] ^ t[4][(u >> 48) & 0xFF] ^ t[3][(u >> 40) & 0xFF] ^ t[2][(u >> 32) & 0xFF] ^
         t[1][(u >> 24) & 0xFF] ^ t[0][(u >> 16) & 0xFF] ^ static_cast<unsigned>(u & 0xFFFF);
}

#if defined(VX_HAVE_CLMUL)
constexpr std::size_t kFoldMinimum = 16;
constexpr std::size_t kFourLaneMinimum = 256;
// x^n mod P for the folds of the four lanes.
constexpr std::uint64_t kXPower576 = x_power_mod(576);
constexpr std::uint64_t kXPower512 = x_power_mod(512);
constexpr std::uint64_t kXPower448 = x_power_mod(448);
constexpr std::uint64_t kXPower384 = x_power_mod(384);
constexpr std::uint64_t kXPower320 = x_power_mod(320);
constexpr std::uint64_t kXPower256 = x_power_mod(256);

// Sixteen bytes, the first one the most significant.
__attribute__((target("pclmul,ssse3"))) inline __m128i load_block(const unsigned char* p, __m128i swap) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), swap);
}

// acc * x^128 + block, reduced to 128 bits.
__attribute__((target("pclmul,ssse3"))) inline __m128i fold_block(__m128i acc, __m128i fold, __m128i block) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(acc, fold, 0x00), _mm_clmulepi64_si128(acc, fold, 0x11)),
                       block);
}

// The shuffles that take the first h bytes of a block (1 <= h <= 15) as a
// number of h bytes, the first one the most significant.
using ByteMask = std::array<char, 16>;
constexpr std::array<ByteMask, 16> kHeadMasks = [] {
  std::array<ByteMask, 16> masks{};
  for (int h = 1; h < 16; ++h) {
    for (int i = 0; i < 16; ++i) masks[static_cast<std::size_t>(h)][static_cast<std::size_t>(i)] =
        static_cast<char>(i < h ? h - 1 - i : 0x80);
  }
  return masks;
}();

// x^(8 h) mod P for h bytes.
constexpr std::array<std::uint64_t, 17> kByteShifts = [] {
  std::array<std::uint64_t, 17> shifts{};
  for (int h = 0; h <= 16; ++h) shifts[static_cast<std::size_t>(h)] = x_power_mod(8 * h);
  return shifts;
}();

// Sixteen bytes at a time by carry-less multiplication (len >= 16). The
// accumulator A (128 bits, equal to the bytes taken so far mod P) becomes
// A * x^128 + B mod P with B the next block: its halves are multiplied by
// x^192 and x^128 mod P. It starts with the first len mod 16 bytes (or a
// whole block) and the register times x^(8 h) mod P. At the end the 128
// bits are folded to 64 and taken through the tables.
__attribute__((target("pclmul,ssse3"))) unsigned crc16_clmul(const unsigned char* p, std::size_t len, unsigned crc,
                                                           const CrcTables& t) {
  const __m128i swap = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i fold = _mm_set_epi64x(static_cast<long long>(x_power_mod(192)),
                                      static_cast<long long>(x_power_mod(128)));
  const __m128i last = _mm_set_epi64x(0, static_cast<long long>(x_power_mod(64)));

  std::size_t head = len % 16;
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i acc = head == 0 ? _mm_shuffle_epi8(first, swap)
                          : _mm_shuffle_epi8(first, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                        kHeadMasks[head].data())));
  if (head == 0) head = 16;
  const __m128i shift = _mm_set_epi64x(0, static_cast<long long>(kByteShifts[head]));
  acc = _mm_xor_si128(acc, _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(crc)), shift, 0x00));
  p += head;
  len -= head;
  if (len >= kFourLaneMinimum) {
    // Long data in four lanes of sixteen bytes, each folded on by 64 bytes
    // at a time, so that the multiplications of one step do not wait on
    // each other; the lanes are then folded into one.
    const __m128i fold4 = _mm_set_epi64x(static_cast<long long>(kXPower576),
                                         static_cast<long long>(kXPower512));
    __m128i lanes[4] = {acc, load_block(p, swap), load_block(p + 16, swap), load_block(p + 32, swap)};
    p += 48;
    len -= 48;
    for (; len >= 64; p += 64, len -= 64) {
      for (int i = 0; i < 4; ++i) lanes[i] = fold_block(lanes[i], fold4, load_block(p + 16 * i, swap));
    }
    const __m128i by384 = _mm_set_epi64x(static_cast<long long>(kXPower448),
                                         static_cast<long long>(kXPower384));
    const __m128i by256 = _mm_set_epi64x(static_cast<long long>(kXPower320),
                                         static_cast<long long>(kXPower256));
    acc = fold_block(lanes[0], by384, fold_block(lanes[1], by256, fold_block(lanes[2], fold, lanes[3])));
  }
  for (; len >= 16; p += 16, len -= 16) acc = fold_block(acc, fold, load_block(p, swap));

  const __m128i half = _mm_xor_si128(_mm_clmulepi64_si128(acc, last, 0x01), _mm_move_epi64(acc));
  const __m128i low = _mm_xor_si128(_mm_clmulepi64_si128(half, last, 0x01), _mm_move_epi64(half));
  return reduce_eight_bytes(static_cast<std::uint64_t>(_mm_cvtsi128_si64(low)), t);
}
#endif

}  // namespace

std::uint16_t crc16_table_step(unsigned char byte, std::uint16_t crc) {
  return static_cast<std::uint16_t>(((crc << 8) | byte) ^ crc_tables()[0][crc >> 8]);
}

std::uint16_t crc16_fold(CpuLevel level, const char* data, std::size_t len, std::uint16_t crc) {
  // The register holds the covered bytes mod P. Eight bytes at a time:
  // r' = r * x^64 + b0 * x^56 + ... + b7 (mod P); the last two bytes are of
  // degree below 16 and are added as they are.
  const CrcTables& t = crc_tables();
  const auto* p = reinterpret_cast<const unsigned char*>(data);
#if defined(VX_HAVE_CLMUL)
  if (level >= CpuLevel::Sse && len >= kFoldMinimum) return static_cast<std::uint16_t>(crc16_clmul(p, len, crc, t));
#else
  static_cast<void>(level);
#endif
  unsigned r = crc;
  if (len >= kLanesMinimum) {
    // Three lanes of words side by side, so that the table lookups of one
    // do not wait on another's; each lane's register then moved over the
    // lanes after it.
    const std::size_t words = len / 8 / 3;
    const unsigned char* q = p + 8 * words;
    const unsigned char* u = q + 8 * words;
    unsigned r1 = 0;
    unsigned r2 = 0;
    for (std::size_t i = 0; i < words; ++i, p += 8, q += 8, u += 8) {
      r = eight_bytes(r, p, t);
      r1 = eight_bytes(r1, q, t);
      r2 = eight_bytes(r2, u, t);
    }
    const unsigned moved = multiply_mod(r, x_power_bytes(8 * words));
    r = multiply_mod(moved ^ r1, x_power_bytes(8 * words)) ^ r2;
    p = u;
    len -= 24 * words;
  }
  while (len >= 8) {
    r = eight_bytes(r, p, t);
    p += 8;
    len -= 8;
  }
  std::uint16_t c = static_cast<std::uint16_t>(r);
  while (len-- > 0) c = crc16_table_step(*p++, c);
  return c;
}

}  // namespace vx
