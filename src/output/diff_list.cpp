// Reading the lists for the comparison: line hashes, key counters, chunks.
#include "output/diff_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/stream.h"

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

// One counter up: 0 becomes 1, 1 becomes 2, 2 stays.
inline void count_key(std::uint8_t* table, std::uint32_t hash) {
  std::uint32_t key = hash & 0xFFFFu;
  std::uint8_t& cell = table[key >> 2];
  unsigned shift = (key & 3u) * 2;
  unsigned counter = (cell >> shift) & 3u;
  cell = static_cast<std::uint8_t>(cell + ((counter < 2 ? 1u : 0u) << shift));
}

constexpr long long PIECE = DIFF_PIECE_SIZE - 1;  // characters of one piece

// Drops the window's text before `keep` (before `from` when that leaves no
// room) and reads more into the room; false when nothing more came.
bool read_more(DiffList& list, long long keep, long long from) {
  if (list.at_end) return false;
  const long long end = list.window_start + static_cast<long long>(list.filled);
  if (keep < list.window_start) keep = list.window_start;
  if (end - keep >= static_cast<long long>(list.window_size)) keep = from;
  if (keep > end) keep = end;
  if (keep > list.window_start) {
    const auto drop = static_cast<std::size_t>(keep - list.window_start);
    std::memmove(list.window.get(), list.window.get() + drop, list.filled - drop);
    list.filled -= drop;
    list.window_start = keep;
  }
  if (list.filled == list.window_size) return false;
  const DiffList::Mark mark{list.window_start + static_cast<long long>(list.filled), list.stream->tell()};
  // In steps that the cache holds while the lines read are scanned.
  const std::size_t room = std::min(list.window_size - list.filled, DIFF_READ_STEP);
  const std::size_t got = list.stream->read(list.window.get() + list.filled, room);
  if (got == 0) {
    list.at_end = true;
    return false;
  }
  if (list.marks.empty() || list.marks.back().offset < mark.offset) list.marks.push_back(mark);
  list.filled += got;
  // What a block of 16 or 32 looks at past the text is defined.
  std::memset(list.window.get() + list.filled, 0, DIFF_WINDOW_SLACK);
  return true;
}

// Goes back to read the text from offset `at` again: from the last read that
// began at or before it. A seek that fails leaves the stream failed; the
// writer checks every list for that once the comparison is over, and makes
// no file then.
bool rewind(DiffList& list, long long at) {
  if (list.stream->error()) return false;
  std::size_t m = list.marks.size();
  while (m > 0 && list.marks[m - 1].offset > at) --m;
  if (m == 0 || !list.stream->seek(list.marks[m - 1].position)) {
    list.at_end = true;
    return false;
  }
  list.window_start = list.marks[m - 1].offset;
  list.filled = 0;
  list.at_end = false;
  list.marks.resize(m - 1);
  return true;
}

// Brings offset `at` into the window; the count of characters there from it
// on (0 at the end of the text).
inline std::size_t locate(DiffList& list, long long at, long long keep) {
  const long long end = list.window_start + static_cast<long long>(list.filled);
  if (at >= list.window_start && at < end) return static_cast<std::size_t>(end - at);
  if (at < list.window_start && !rewind(list, at)) return 0;
  while (at >= list.window_start + static_cast<long long>(list.filled)) {
    if (!read_more(list, keep, at)) return 0;
  }
  return static_cast<std::size_t>(list.window_start + static_cast<long long>(list.filled) - at);
}

// Brings the text [at, at + len) (len at most the window's size) into the
// window; null when the text ends before.
const char* bring(DiffList& list, long long at, std::size_t len, long long keep) {
  if (locate(list, at, keep) == 0) return nullptr;
  while (at + static_cast<long long>(len) > list.window_start + static_cast<long long>(list.filled)) {
    if (!read_more(list, keep, at)) return nullptr;
  }
  return list.window.get() + (at - list.window_start);
}

// The byte 0x1A at offset `at` ends the text (a list read as text stops
// there itself); it is found as the lines are scanned, in order.
void end_text_at(DiffList& list, long long at) {
  list.filled = static_cast<std::size_t>(at - list.window_start);
  list.at_end = true;
  std::memset(list.window.get() + list.filled, 0, DIFF_WINDOW_SLACK);
}

struct ScannedLine {
  std::uint32_t hash;
  long long end;          // offset after the line
  long long text_length;  // of its text without the line feed; cooked: of its whole text
  DiffList::Kind kind;
  bool feed;              // the text ends with a line feed
};

// The end of a line cut by a NUL at `at`, with `chars` characters of the
// line before it: the end of the piece that holds the NUL, or the line feed
// or the end of the text before. Carriage returns are no characters.
long long end_of_cut_line(DiffList& list, long long at, long long chars, long long keep) {
  const long long piece_end = (chars / PIECE + 1) * PIECE;
  while (chars < piece_end) {
    const std::size_t here = locate(list, at, keep);
    if (here == 0) break;
    const char* text = list.window.get() + (at - list.window_start);
    for (std::size_t i = 0; i < here && chars < piece_end; ++i) {
      if (text[i] == '\x1A') {
        end_text_at(list, at);
        return at;
      }
      ++at;
      if (text[i] == '\r') continue;
      ++chars;
      if (text[i] == '\n') return at;
    }
  }
  return at;
}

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

// The common line, ended by a line feed (or a carriage return and a line
// feed) within the window and holding no NUL and no other carriage return:
// scanned and hashed in blocks of 16, the last one cut after the line feed.
// False for any other line, which scan_line takes.
inline bool scan_line_in_window(const DiffList& list, long long start, ScannedLine& line) {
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

// Scans the line from offset `start` on, keeping the window's text from
// `keep` on while there is room; false at the end of the text. Carriage
// returns are no part of the text.
bool scan_line(DiffList& list, long long start, long long keep, ScannedLine& line) {
  std::uint32_t running = 0;
  long long at = start;  // looked at up to here
  long long chars = 0;   // characters of the text so far
  long long returns = 0;
  long long last_return = -1;
  line.feed = false;
  for (;;) {
    std::size_t here = locate(list, at, keep);
    if (here == 0) break;
    const char* text = list.window.get() + (at - list.window_start);
    if (const auto* end_mark = static_cast<const char*>(std::memchr(text, '\x1A', here))) {
      end_text_at(list, at + (end_mark - text));
      here = static_cast<std::size_t>(end_mark - text);
      if (here == 0) break;
    }
    const auto* feed = static_cast<const char*>(std::memchr(text, '\n', here));
    const std::size_t part = feed != nullptr ? static_cast<std::size_t>(feed - text) + 1 : here;
    for (std::size_t done = 0; done < part;) {
      const auto* ret = static_cast<const char*>(std::memchr(text + done, '\r', part - done));
      const std::size_t run = ret != nullptr ? static_cast<std::size_t>(ret - (text + done)) : part - done;
      if (const auto* nul = static_cast<const char*>(std::memchr(text + done, '\0', run))) {
        const auto k = static_cast<std::size_t>(nul - (text + done));
        line.hash = line_hash_more(running, text + done, k) | 0x80000000u;
        line.text_length = chars + static_cast<long long>(k);
        line.end = end_of_cut_line(list, at + static_cast<long long>(done + k), line.text_length, keep);
        line.kind = DiffList::Kind::Cooked;
        return true;
      }
      running = line_hash_more(running, text + done, run);
      chars += static_cast<long long>(run);
      done += run;
      if (ret != nullptr) {
        ++returns;
        last_return = at + static_cast<long long>(done);
        ++done;
      }
    }
    at += static_cast<long long>(part);
    if (feed != nullptr) {
      line.feed = true;
      break;
    }
  }
  // Carriage returns alone make no line.
  if (chars == 0) return false;
  line.hash = running | 0x80000000u;
  line.end = at;
  if (returns == 0 || (returns == 1 && line.feed && last_return == at - 2)) {
    line.kind = line.feed ? DiffList::Kind::Fed : DiffList::Kind::Plain;
    line.text_length = chars - (line.feed ? 1 : 0);
  } else {
    line.kind = DiffList::Kind::Cooked;
    line.text_length = chars;
  }
  return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VX_DIFF_WIDE_SCAN 1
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
#endif

// Scans the next line, the common way when it can.
inline bool next_line(DiffList& list, long long start, long long keep, ScannedLine& line, bool wide) {
#if defined(VX_DIFF_WIDE_SCAN)
  if (wide) return scan_line_in_window_wide(list, start, line) || scan_line(list, start, keep, line);
#else
  static_cast<void>(wide);
#endif
  return scan_line_in_window(list, start, line) || scan_line(list, start, keep, line);
}

// Whether the processor has the instructions of the wide scan.
bool wide_scan_runs() {
#if defined(VX_DIFF_WIDE_SCAN)
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

}  // namespace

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

unsigned char* allocate_work_area(std::size_t bytes) { return new (std::nothrow) unsigned char[bytes]; }

std::unique_ptr<unsigned char[]> get_work_area(int& capacity, unsigned char* (*allocate)(std::size_t)) {
  for (capacity = DIFF_FULL_CAPACITY; capacity > 39; capacity -= DIFF_CAPACITY_STEP) {
    std::unique_ptr<unsigned char[]> area(allocate(diff_work_area_bytes(capacity)));
    if (area) return area;
  }
  return nullptr;
}

void attach_work_area(DiffWork& work, unsigned char* area) {
  work.old_list.key_counts = area;
  work.new_list.key_counts = area + DIFF_KEY_TABLE_BYTES;
  auto* slots = reinterpret_cast<std::int32_t*>(area + 2 * DIFF_KEY_TABLE_BYTES);
  work.old_list.slots = slots;
  work.new_list.slots = slots + work.capacity;
}

void start_lists(DiffWork& work) {
  for (DiffList* list : {&work.old_list, &work.new_list}) {
    std::size_t size = std::max(work.window_bytes, DIFF_MIN_WINDOW_BYTES);
    list->window.reset();
    while (!list->window) {
      // The slack after the window lets a block of 32 be looked at from any
      // offset in it.
      list->window.reset(new (std::nothrow) char[size + DIFF_WINDOW_SLACK]);
      if (!list->window && size > DIFF_MIN_WINDOW_BYTES) size /= 2;
      else if (!list->window) throw std::bad_alloc();
    }
    list->window_size = size;
    list->window_start = 0;
    list->filled = 0;
    std::memset(list->window.get(), 0, DIFF_WINDOW_SLACK);
    list->at_end = false;
    list->marks.clear();
    list->starts.assign(static_cast<std::size_t>(work.capacity) + 1, 0);
    list->text_lengths.assign(static_cast<std::size_t>(work.capacity), 0);
    list->kinds.assign(static_cast<std::size_t>(work.capacity), DiffList::Kind::Plain);
  }
  work.line_of_key.assign(65536, 0);
  work.wide_scan = work.wide_scan && wide_scan_runs();
}

int load_chunk(DiffWork& work, DiffList& list, long long from) {
  std::memset(list.key_counts, 0, DIFF_KEY_TABLE_BYTES);
  list.line_count = 0;
  list.ends_unterminated = false;
  list.chunk_start = from;
  // Only the reads from the chunk start on may be needed again.
  std::size_t first = 0;
  while (first + 1 < list.marks.size() && list.marks[first + 1].offset <= from) ++first;
  list.marks.erase(list.marks.begin(), list.marks.begin() + static_cast<std::ptrdiff_t>(first));
  // The text read before the chunk goes while it is small; the chunk has the
  // room of the whole window then.
  const long long end = list.window_start + static_cast<long long>(list.filled);
  if (from > list.window_start && from < end && end - from < static_cast<long long>(list.window_size / 4)) {
    const auto drop = static_cast<std::size_t>(from - list.window_start);
    std::memmove(list.window.get(), list.window.get() + drop, list.filled - drop);
    list.filled -= drop;
    list.window_start = from;
  }
  std::int32_t* line_of_key = &list == &work.new_list ? work.line_of_key.data() : nullptr;
  const bool wide = work.wide_scan;
  long long at = from;
  ScannedLine line;
  for (;;) {
    if (list.line_count == work.capacity) {
      if (next_line(list, at, from, line, wide)) work.cut_short = true;
      break;
    }
    if (!next_line(list, at, from, line, wide)) break;
    const auto n = static_cast<std::size_t>(list.line_count);
    list.starts[n] = at;
    list.text_lengths[n] = line.text_length;
    list.kinds[n] = line.kind;
    list.slots[n] = static_cast<std::int32_t>(line.hash);
    count_key(list.key_counts, line.hash);
    if (line_of_key != nullptr) line_of_key[line.hash & 0xFFFFu] = list.line_count;
    ++list.line_count;
    // A line not ended by a line feed is the last one.
    list.ends_unterminated = !line.feed;
    at = line.end;
  }
  list.starts[static_cast<std::size_t>(list.line_count)] = at;
  return list.line_count;
}

namespace {

// The bytes [at, at + len) of the list: in the window, or put together in
// long_text when longer than it (false when the text ends before).
bool take_bytes(DiffList& list, long long at, std::size_t len, std::string_view& bytes) {
  if (at >= list.window_start &&
      at + static_cast<long long>(len) <= list.window_start + static_cast<long long>(list.filled)) {
    bytes = std::string_view(list.window.get() + (at - list.window_start), len);
    return true;
  }
  if (len <= list.window_size) {
    const char* text = bring(list, at, len, at);
    if (text == nullptr) return false;
    bytes = std::string_view(text, len);
    return true;
  }
  list.long_text.clear();
  for (std::size_t done = 0; done < len;) {
    const std::size_t part = std::min(list.window_size, len - done);
    const long long from = at + static_cast<long long>(done);
    const char* text = bring(list, from, part, from);
    if (text == nullptr) return false;
    list.long_text.append(text, part);
    done += part;
  }
  bytes = list.long_text;
  return true;
}

}  // namespace

LineText read_line_at(DiffList& list, int n) {
  const auto i = static_cast<std::size_t>(n);
  const long long at = list.starts[i];
  const auto len = static_cast<std::size_t>(list.text_lengths[i]);
  LineText line;
  if (list.kinds[i] != DiffList::Kind::Cooked) {
    line.feed = list.kinds[i] == DiffList::Kind::Fed;
    if (!take_bytes(list, at, len, line.body)) line.body = {};
    return line;
  }
  // The bytes again, without their carriage returns, cut after the text.
  std::string& text = list.cooked_text;
  text.clear();
  const auto bytes = static_cast<std::size_t>(list.starts[i + 1] - at);
  for (std::size_t done = 0; done < bytes && text.size() < len;) {
    const std::size_t part = std::min(list.window_size, bytes - done);
    const char* raw = bring(list, at + static_cast<long long>(done), part, at + static_cast<long long>(done));
    if (raw == nullptr) break;
    for (std::size_t k = 0; k < part; ++k) {
      if (raw[k] != '\r') text.push_back(raw[k]);
    }
    done += part;
  }
  if (text.size() > len) text.resize(len);
  line.feed = !text.empty() && text.back() == '\n';
  line.body = std::string_view(text).substr(0, text.size() - (line.feed ? 1 : 0));
  return line;
}

bool read_first_line(Stream& stream, std::string& text) {
  DiffList list;
  list.stream = &stream;
  list.window.reset(new char[DIFF_MIN_WINDOW_BYTES + DIFF_WINDOW_SLACK]);
  list.window_size = DIFF_MIN_WINDOW_BYTES;
  std::memset(list.window.get(), 0, DIFF_WINDOW_SLACK);
  ScannedLine line;
  if (!next_line(list, 0, 0, line, false)) return false;
  list.starts = {0, line.end};
  list.text_lengths = {line.text_length};
  list.kinds = {line.kind};
  const LineText first = read_line_at(list, 0);
  text.assign(first.body);
  if (first.feed) text.push_back('\n');
  return true;
}

}  // namespace vx
