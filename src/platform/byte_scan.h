// Scans and classes of bytes: the first of a few byte values in a range
// (eight bytes a word, or sixteen a step where the run's level allows: see
// cpu_level.h), and the classes of up to 64 bytes as bit masks (sixteen
// bytes a step where the level allows, one by one otherwise). Every
// portable way is compiled on every host. Nothing outside the range is read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/cpu_level.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define VX_HAVE_SSE 1
#endif

namespace vx {

// The bits below bit n (n up to 64).
inline std::uint64_t bits_below(std::size_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// Eight bytes as one word, the first byte the lowest where the host is
// little-endian.
inline std::uint64_t load_word(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The high bit of each zero byte of v, and of no other.
inline std::uint64_t zero_bytes(std::uint64_t v) {
  constexpr std::uint64_t kLow7 = ~kHighBits;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// The high bit of each byte of v equal to c.
inline std::uint64_t bytes_equal(std::uint64_t v, char c) {
  return zero_bytes(v ^ (static_cast<unsigned char>(c) * kEachByte));
}

// Copies n bytes in a few fixed-size moves, overlapping where n is not a
// multiple of their size: for the short pieces of a line a call of memcpy
// costs more than the copy. Nothing outside [in, in + n) is read.
[[gnu::always_inline]] inline void copy_short(char* out, const char* in, std::size_t n) {
  if (n >= 16) {
    std::size_t at = 0;
    for (; at + 16 < n; at += 16) std::memcpy(out + at, in + at, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  }
}

// The first byte in [p, end) equal to one of Bytes; end when there is none.
template <char... Bytes>
[[gnu::always_inline]] inline const char* find_first_of(CpuLevel level, const char* p, const char* end) {
#if defined(VX_HAVE_SSE)
  if (level >= CpuLevel::Sse && end - p >= 16) {
    auto marks = [](const char* q) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const __m128i m = (_mm_cmpeq_epi8(v, _mm_set1_epi8(Bytes)) | ...);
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
#else
  static_cast<void>(level);
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // The control bytes among Bytes (below 0x20) found by one test of all
    // control bytes: its lowest mark is exact, and one of another control
    // byte (a tab, say) is passed over.
    constexpr bool kControls = ((static_cast<unsigned char>(Bytes) < 0x20) || ...);
    auto marks = [](std::uint64_t v) {
      std::uint64_t m = 0;
      if constexpr (kControls) m = (v - 0x20 * kEachByte) & ~v & kHighBits;
      return (m | ... | (static_cast<unsigned char>(Bytes) < 0x20 ? 0 : bytes_equal(v, Bytes)));
    };
    while (end - p >= 8) {
      const std::uint64_t m = marks(load_word(p));
      if (m == 0) {
        p += 8;
        continue;
      }
      const char* const at = p + std::countr_zero(m) / 8;
      if (((*at == Bytes) || ...)) return at;
      p = at + 1;
    }
  }
  while (p < end && ((*p != Bytes) && ...)) ++p;
  return p;
}

// Whether the level classifies blocks of bytes sixteen at a time
// (ByteBlock64 below): where it does not, a caller takes the way that costs
// less without the instructions.
inline bool byte_blocks_run(CpuLevel level) {
#if defined(VX_HAVE_SSE)
  return level >= CpuLevel::Sse;
#else
  static_cast<void>(level);
  return false;
#endif
}

// Up to 64 bytes of a text, classified 64 at a time: each test gives one bit
// per byte of the text, bit i for byte i (none beyond the text). Where the
// level classifies blocks (byte_blocks_run) the bytes are loaded sixteen at a
// time when the block is made; otherwise each test reads them one by one
// where they stand, so the text must outlive the block. Nothing outside the
// text is read. Both ways are compiled on every host, the portable one
// tested at the baseline level.
class ByteBlock64 {
 public:
  ByteBlock64(CpuLevel level, const char* p, std::size_t n)
      : text_(p), length_(n < 64 ? n : 64), wide_(byte_blocks_run(level)) {
#if defined(VX_HAVE_SSE)
    if (wide_) load_pieces();
#endif
  }

  // The bytes equal to c.
  std::uint64_t equal(char c) const {
#if defined(VX_HAVE_SSE)
    if (wide_) {
      const __m128i vc = _mm_set1_epi8(c);
      return gather([&](__m128i v) { return _mm_cmpeq_epi8(v, vc); });
    }
#endif
    return each_byte([c](char b) { return b == c; });
  }

  // The bytes from lo to hi (both below 128).
  std::uint64_t between(char lo, char hi) const {
#if defined(VX_HAVE_SSE)
    if (wide_) {
      const __m128i below = _mm_set1_epi8(static_cast<char>(lo - 1));
      const __m128i above = _mm_set1_epi8(static_cast<char>(hi + 1));
      // Bytes of 128 and up compare as negative: never in range.
      return gather([&](__m128i v) { return _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above)); });
    }
#endif
    return each_byte([lo, hi](char b) { return b >= lo && b <= hi; });
  }

  // The ASCII letters, either case.
  std::uint64_t letters() const {
#if defined(VX_HAVE_SSE)
    if (wide_) {
      const __m128i lower = _mm_set1_epi8(0x20);
      const __m128i below = _mm_set1_epi8('a' - 1);
      const __m128i above = _mm_set1_epi8('z' + 1);
      return gather([&](__m128i v) {
        const __m128i folded = _mm_or_si128(v, lower);
        return _mm_and_si128(_mm_cmpgt_epi8(folded, below), _mm_cmplt_epi8(folded, above));
      });
    }
#endif
    return each_byte([](char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); });
  }

 private:
  // The portable way: the text's bytes one by one.
  template <typename Test>
  std::uint64_t each_byte(Test test) const {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < length_; ++i) bits |= static_cast<std::uint64_t>(test(text_[i]) ? 1 : 0) << i;
    return bits;
  }

#if defined(VX_HAVE_SSE)
  static __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

  void load_pieces() {
    // Each piece loaded by itself (a loop of loads is taken for a copy of
    // memory, which costs far more for a few pieces).
    const char* const p = text_;
    const std::size_t whole = length_ / 16;
    const __m128i zero = _mm_setzero_si128();
    pieces_[0] = whole > 0 ? load(p) : zero;
    pieces_[1] = whole > 1 ? load(p + 16) : zero;
    pieces_[2] = whole > 2 ? load(p + 32) : zero;
    pieces_[3] = whole > 3 ? load(p + 48) : zero;
    drops_[0] = drops_[1] = drops_[2] = drops_[3] = 0;
    const std::size_t rest = length_ % 16;
    if (rest != 0) {
      if (length_ >= 16) {
        // The sixteen bytes that end the text, those of the piece before
        // dropped from the bits.
        pieces_[whole] = load(p + length_ - 16);
        drops_[whole] = static_cast<unsigned>(16 - rest);
      } else {
        alignas(16) char block[16] = {};
        std::memcpy(block, p, rest);
        pieces_[0] = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
      }
    }
  }

  template <typename Test>
  [[gnu::always_inline]] std::uint64_t gather(Test test) const {
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      const auto piece = static_cast<unsigned>(_mm_movemask_epi8(test(pieces_[i]))) >> drops_[i];
      bits |= static_cast<std::uint64_t>(piece) << (16 * i);
    }
    return bits & bits_below(length_);
  }

  // Loaded only where the level classifies blocks; the pieces beyond the
  // text are zero, their bits dropped.
  __m128i pieces_[4];
  unsigned drops_[4];
#endif
  const char* text_;
  std::size_t length_;
  bool wide_;
};

}  // namespace vx
