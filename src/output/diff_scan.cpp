// Line hashes, and the block scan of the common line in a list's window.
#include "output/diff_scan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(VX_DIFF_WIDE_SCAN)
#include <immintrin.h>
#endif

namespace vx {

namespace {

constexpr std::uint32_t LOW31 = 0x7FFFFFFFu;

// The hash shifts left and feeds bit 30 back into bit 0; bit 31 never feeds
// back, so the low 31 bits are a 31-bit rotate-and-xor and bit 31 ends up set.
constexpr std::uint32_t rotl31(std::uint32_t x, int k) {
  return ((x << k) | (x >> (31 - k))) & LOW31;
}

// A character as the hash takes it: signed, extended to 32 bits, low 31 bits.
constexpr std::uint32_t char_value(unsigned char c) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))) & LOW31;
}

// What the upper 23 bits of an extended character from 0x80 up add when it
// stands k places before the end of an 8-character block.
constexpr std::uint32_t high_fill(int k) { return rotl31(0x7FFFFF00u, k); }

constexpr std::uint32_t kHighFill[8] = {high_fill(7), high_fill(6), high_fill(5), high_fill(4),
                                        high_fill(3), high_fill(2), high_fill(1), high_fill(0)};

// The xor of the 8 characters of a block, each shifted by its distance to the
// block's end (7 for the first, 0 for the last), for little-endian loads.
inline std::uint32_t block_value(std::uint64_t w) {
  std::uint64_t pairs = ((w & 0x00FF00FF00FF00FFull) << 1) ^ ((w >> 8) & 0x00FF00FF00FF00FFull);
  std::uint64_t quads = ((pairs & 0x0000FFFF0000FFFFull) << 2) ^ ((pairs >> 16) & 0x0000FFFF0000FFFFull);
  auto value = static_cast<std::uint32_t>(((quads & 0xFFFFFFFFull) << 4) ^ (quads >> 32));
  std::uint64_t high = w & 0x8080808080808080ull;
  while (high != 0) {
    int byte = std::countr_zero(high) >> 3;
    value ^= kHighFill[byte];
    high &= high - 1;
  }
  return value;
}

#if defined(__SSE2__)
// The value of a block of 16 characters (as two blocks of 8, the first 8
// places further from the end).
[[gnu::noinline]] std::uint32_t block16_value_with_high(__m128i v) {
  std::uint64_t w[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
  return rotl31(block_value(w[0]), 8) ^ block_value(w[1]);
}

inline std::uint32_t block16_value(__m128i v) {
  if (_mm_movemask_epi8(v) != 0) return block16_value_with_high(v);
  // Characters below 0x80 only: the shifted characters stay within 23 bits,
  // and the three halving steps of block_value run on both blocks at once.
  const __m128i pairs =
      _mm_and_si128(_mm_xor_si128(_mm_slli_epi16(v, 1), _mm_srli_epi16(v, 8)), _mm_set1_epi16(0x01FF));
  const __m128i quads =
      _mm_and_si128(_mm_xor_si128(_mm_slli_epi32(pairs, 2), _mm_srli_epi32(pairs, 16)), _mm_set1_epi32(0x07FF));
  const __m128i blocks = _mm_xor_si128(_mm_slli_epi64(quads, 4), _mm_srli_epi64(quads, 32));
  const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(blocks)) & 0x7FFFu;
  const auto second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(blocks, blocks))) & 0x7FFFu;
  return (first << 8) ^ second;
}

inline std::uint32_t block16_value(const char* text) {
  return block16_value(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)));
}

// kHeadMask + 16 - t: t bytes of ones, then zeros.
alignas(16) constexpr unsigned char kHeadMask[32] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                     255, 255, 255, 255, 255, 0,   0,   0,   0,   0,   0,
                                                     0,   0,   0,   0,   0,   0,   0,   0,   0,   0};
#else
inline std::uint32_t block16_value(const char* text) {
  std::uint64_t w[2];
  std::memcpy(w, text, 16);
  return rotl31(block_value(w[0]), 8) ^ block_value(w[1]);
}
#endif

// Whether the bytes before a line feed (the t-th byte of its block; before
// masks them) hold no NUL, no end byte and no carriage return but one just
// before the feed, which sets returned.
inline bool clean_before_feed(unsigned nuls, unsigned returns, unsigned before, std::size_t t, bool& returned) {
  if ((nuls & before) != 0) return false;
  if ((returns & before) != 0) {
    if ((returns & before) != 1u << (t - 2)) return false;
    returned = true;
  }
  return true;
}

// A common line found by a block scan: it ends at offset end from start,
// its line feed included; running is the hash of its bytes up to the feed.
inline void fed_line(std::uint32_t running, bool returned, long long start, std::size_t end, ScannedLine& line) {
  std::size_t body = end - 1;
  if (returned) {
    // Without the carriage return (0x0D, one place before the end) every
    // character before the line feed stands one place nearer the end.
    running = rotl31(running ^ 0x1Au ^ 0x0Au, 30) ^ 0x0Au;
    --body;
  }
  line.hash = running | 0x80000000u;
  line.end = start + static_cast<long long>(end);
  line.text_length = static_cast<long long>(body);
  line.kind = DiffList::Kind::Fed;
  line.feed = true;
}

#if defined(VX_DIFF_WIDE_SCAN)
// The value of a block of 32 characters, where the processor has the
// instructions: the halving steps of block16_value on four blocks of 8, each
// block's value then moved to its distance from the end (24, 16, 8, 0) in
// 31 bits.
[[gnu::target("avx2")]] inline std::uint32_t block32_value(__m256i v) {
  if (_mm256_movemask_epi8(v) != 0) {
    return rotl31(block16_value(_mm256_castsi256_si128(v)), 16) ^ block16_value(_mm256_extracti128_si256(v, 1));
  }
  const __m256i pairs = _mm256_and_si256(_mm256_xor_si256(_mm256_slli_epi16(v, 1), _mm256_srli_epi16(v, 8)),
                                         _mm256_set1_epi16(0x01FF));
  const __m256i quads = _mm256_and_si256(_mm256_xor_si256(_mm256_slli_epi32(pairs, 2), _mm256_srli_epi32(pairs, 16)),
                                         _mm256_set1_epi32(0x07FF));
  const __m256i blocks = _mm256_and_si256(_mm256_xor_si256(_mm256_slli_epi64(quads, 4), _mm256_srli_epi64(quads, 32)),
                                          _mm256_set1_epi64x(0x7FFF));
  const __m256i placed = _mm256_sllv_epi64(blocks, _mm256_set_epi64x(0, 8, 16, 24));
  const __m256i folded = _mm256_xor_si256(_mm256_and_si256(placed, _mm256_set1_epi64x(LOW31)),
                                          _mm256_srli_epi64(placed, 31));
  __m128i x = _mm_xor_si128(_mm256_castsi256_si128(folded), _mm256_extracti128_si256(folded, 1));
  x = _mm_xor_si128(x, _mm_unpackhi_epi64(x, x));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
}
// kHeadMask32 + 32 - t: t bytes of ones, then zeros.
alignas(32) constexpr unsigned char kHeadMask32[64] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
#endif

}  // namespace

// The common line, ended by a line feed (or a carriage return and a line
// feed) within the window and holding no NUL and no other carriage return:
// scanned and hashed in blocks of 16, the last one cut after the line feed.
// False for any other line, which scan_line takes.
bool scan_line_in_window(const DiffList& list, long long start, ScannedLine& line) {
#if defined(__SSE2__)
  const long long end = list.window_start + static_cast<long long>(list.filled);
  if (start < list.window_start || start >= end) return false;
  const char* text = list.window.get() + (start - list.window_start);
  const auto here = static_cast<std::size_t>(end - start);
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i ret = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  const __m128i text_end = _mm_set1_epi8('\x1A');
  std::uint32_t running = 0;
  bool returned = false;  // a carriage return before the line feed
  for (std::size_t i = 0; i < here; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)));
    // NUL bytes and the end byte: for scan_line.
    const auto nuls =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, text_end))));
    const auto returns = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ret)));
    if ((feeds | nuls | returns) == 0 && i + 16 <= here) {
      running = rotl31(running, 16) ^ block16_value(v);
      continue;
    }
    if (feeds == 0) {
      // The carriage return closing the block, before the line feed that
      // opens the next one.
      if (nuls != 0 || returns != 0x8000u || i + 16 >= here || text[i + 16] != '\n') return false;
      running = rotl31(running, 16) ^ block16_value(v);
      returned = true;
      continue;
    }
    // The block of the line feed; a NUL or a carriage return other than the
    // one just before it, or no line feed before the window's end, is for
    // scan_line.
    const auto t = static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
    const unsigned before = (1u << (t - 1)) - 1u;
    if (i + t > here || !clean_before_feed(nuls, returns, before, t, returned)) return false;
    const __m128i head =
        _mm_and_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kHeadMask + 16 - t)));
    // As a block of 16 each character stands 16 - t places too far from the
    // end; a rotation back puts it right.
    running = rotl31(running, static_cast<int>(t)) ^ rotl31(block16_value(head), static_cast<int>(15 + t));
    fed_line(running, returned, start, i + t, line);
    return true;
  }
  return false;
#else
  static_cast<void>(list);
  static_cast<void>(start);
  static_cast<void>(line);
  return false;
#endif
}

#if defined(VX_DIFF_WIDE_SCAN)
// scan_line_in_window in blocks of 32.
[[gnu::target("avx2")]] bool scan_line_in_window_wide(const DiffList& list, long long start, ScannedLine& line) {
  const long long end = list.window_start + static_cast<long long>(list.filled);
  if (start < list.window_start || start >= end) return false;
  const char* text = list.window.get() + (start - list.window_start);
  const auto here = static_cast<std::size_t>(end - start);
  const __m256i feed = _mm256_set1_epi8('\n');
  const __m256i ret = _mm256_set1_epi8('\r');
  const __m256i zero = _mm256_setzero_si256();
  const __m256i text_end = _mm256_set1_epi8('\x1A');
  std::uint32_t running = 0;
  bool returned = false;
  for (std::size_t i = 0; i < here; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    const auto feeds = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, feed)));
    const auto nuls = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, zero), _mm256_cmpeq_epi8(v, text_end))));
    const auto returns = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, ret)));
    if ((feeds | nuls | returns) == 0 && i + 32 <= here) {
      running = rotl31(running, 1) ^ block32_value(v);  // 32 places are one in 31 bits
      continue;
    }
    if (feeds == 0) {
      if (nuls != 0 || returns != 0x80000000u || i + 32 >= here || text[i + 32] != '\n') return false;
      running = rotl31(running, 1) ^ block32_value(v);
      returned = true;
      continue;
    }
    const auto t = static_cast<std::size_t>(std::countr_zero(feeds)) + 1;
    const unsigned before = t == 32 ? 0x7FFFFFFFu : (1u << (t - 1)) - 1u;
    if (i + t > here || !clean_before_feed(nuls, returns, before, t, returned)) return false;
    const __m256i head = _mm256_and_si256(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kHeadMask32 + 32 - t)));
    // 32 places are one in 31 bits: each character stands t - 1 places on.
    running = rotl31(running, static_cast<int>(t % 31)) ^ rotl31(block32_value(head), static_cast<int>(t - 1));
    fed_line(running, returned, start, i + t, line);
    return true;
  }
  return false;
}
#else
bool scan_line_in_window_wide(const DiffList&, long long, ScannedLine&) { return false; }
#endif


// Whether the processor has the instructions of the wide scan.
bool wide_scan_runs() {
#if defined(VX_DIFF_WIDE_SCAN)
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}


std::uint32_t line_hash_more(std::uint32_t r, const char* text, std::size_t len) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // 32 characters at a time, as two blocks of 16 worked out on their own;
    // they move the value on by 32 places, one in 31 bits.
    for (; i + 32 <= len; i += 32)
      r = rotl31(r, 1) ^ rotl31(block16_value(text + i), 16) ^ block16_value(text + i + 16);
    if (i + 16 <= len) {
      r = rotl31(r, 16) ^ block16_value(text + i);
      i += 16;
    }
    for (; i + 8 <= len; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, text + i, 8);
      r = rotl31(r, 8) ^ block_value(w);
    }
  }
  if (i < len && len >= 8) {
    // The last t characters, as the high bytes of the last 8, moved down:
    // as a block of their own, each one's distance to the end is 8 - t too
    // large, which a rotation back puts right.
    const auto t = static_cast<int>(len - i);
    std::uint64_t w;
    std::memcpy(&w, text + len - 8, 8);
    w >>= 8 * (8 - t);
    return rotl31(r, t) ^ rotl31(block_value(w), 31 - (8 - t));
  }
  for (; i < len; ++i) r = rotl31(r, 1) ^ char_value(static_cast<unsigned char>(text[i]));
  return r;
}

std::uint32_t line_hash(const char* text, std::size_t len) { return line_hash_more(0, text, len) | 0x80000000u; }

std::uint32_t line_hash(const char* text) { return line_hash(text, std::strlen(text)); }

}  // namespace vx
