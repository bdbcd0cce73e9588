// Line hashes, and the block scan of the common line in a list's window.
#include "output/diff_scan.h"

#include <bit>
#include <cstring>

#include "platform/byte_scan.h"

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
  std::uint64_t high = w & kHighBits;
  while (high != 0) {
    int byte = std::countr_zero(high) >> 3;
    value ^= kHighFill[byte];
    high &= high - 1;
  }
  return value;
}

// The value of a block of 16 characters (as two blocks of 8, the first 8
// places further from the end).
inline std::uint32_t block16_value(const char* text) {
  return rotl31(block_value(load_word(text)), 8) ^ block_value(load_word(text + 8));
}

}  // namespace

// The common line, ended by a line feed (or a carriage return and a line
// feed) within the window and holding no NUL and no other carriage return:
// its end found by one scan, its bytes then hashed. False for any other
// line, which scan_line takes.
bool scan_line_in_window(CpuLevel level, const DiffList& list, long long start, ScannedLine& line) {
  const long long end = list.window_start + static_cast<long long>(list.filled);
  if (start < list.window_start || start >= end) return false;
  const char* text = list.window.get() + (start - list.window_start);
  const char* const here = text + (end - start);
  const char* mark = find_first_of<'\n', '\r', '\0', '\x1A'>(level, text, here);
  if (mark == here) return false;
  const auto body = static_cast<std::size_t>(mark - text);
  std::uint32_t running = line_hash_more(0, text, body);
  if (*mark == '\r') {
    // The carriage return just before the line feed; no other.
    if (mark + 1 == here || mark[1] != '\n') return false;
    ++mark;
  } else if (*mark != '\n') {
    return false;
  }
  running = rotl31(running, 1) ^ '\n';
  line.hash = running | 0x80000000u;
  line.end = start + (mark + 1 - text);
  line.text_length = static_cast<long long>(body);
  line.kind = DiffList::Kind::Fed;
  line.feed = true;
  return true;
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
  }
  // Character by character: the last few of a short line, and every line
  // on a host whose words hold their bytes the other way round.
  for (; i < len; ++i) r = rotl31(r, 1) ^ char_value(static_cast<unsigned char>(text[i]));
  return r;
}

std::uint32_t line_hash(const char* text, std::size_t len) { return line_hash_more(0, text, len) | 0x80000000u; }

std::uint32_t line_hash(const char* text) { return line_hash(text, std::strlen(text)); }

}  // namespace vx
