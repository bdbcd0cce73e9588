// Finding the first of a few byte values in a range: sixteen bytes at a
// time where the processor allows, eight where words can be read, one by
// one otherwise. Nothing outside the range is read.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

// The first byte in [p, end) equal to a, b or c; end when there is none.
[[gnu::always_inline]] inline const char* find_first_of3(const char* p, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
  if (end - p >= 16) {
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    auto marks = [&](const char* q) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
      return static_cast<unsigned>(_mm_movemask_epi8(m));
    };
    for (; end - p >= 16; p += 16) {
      if (const unsigned bits = marks(p)) return p + std::countr_zero(bits);
    }
    if (p == end) return end;
    // The last bytes: the sixteen that end at end, those already seen
    // masked off.
    const unsigned bits = marks(end - 16) >> (16 - (end - p));
    return bits != 0 ? p + std::countr_zero(bits) : end;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kEach = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    // The lowest set bit marks the first zero byte of v exactly.
    auto zero_bytes = [](std::uint64_t v) { return (v - kEach) & ~v & kHigh; };
    for (; end - p >= 8; p += 8) {
      std::uint64_t v;
      std::memcpy(&v, p, sizeof v);
      const std::uint64_t m = zero_bytes(v ^ (static_cast<unsigned char>(a) * kEach)) |
                              zero_bytes(v ^ (static_cast<unsigned char>(b) * kEach)) |
                              zero_bytes(v ^ (static_cast<unsigned char>(c) * kEach));
      if (m != 0) return p + std::countr_zero(m) / 8;
    }
  }
  while (p < end && *p != a && *p != b && *p != c) ++p;
  return p;
}

}  // namespace vx
