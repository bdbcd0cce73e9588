// Reading the lists for the comparison: line hashes, key counters, chunks.
#include "output/diff_list.h"

#include <bit>
#include <cstring>
#include <new>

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

// One counter up: 0 becomes 1, 1 becomes 2, 2 stays.
inline void count_key(std::uint8_t* table, std::uint32_t hash) {
  std::uint32_t key = hash & 0xFFFFu;
  std::uint8_t& cell = table[key >> 2];
  unsigned shift = (key & 3u) * 2;
  unsigned counter = (cell >> shift) & 3u;
  cell = static_cast<std::uint8_t>(cell + ((counter < 2 ? 1u : 0u) << shift));
}

// Reads the list's next line into its buffer; false at the end.
inline bool next_line(DiffList& list) {
  list.line_start = list.stream->tell();
  list.in_long_line = false;
  if (!list.stream->gets(list.piece, DIFF_PIECE_SIZE)) {
    list.piece_length = 0;
    return false;
  }
  std::size_t n = std::strlen(list.piece);
  list.piece_length = n;
  // Not whole in one read: the rest of the line follows.
  if (n + 1 == DIFF_PIECE_SIZE && list.piece[n - 1] != '\n') {
    list.long_line.assign(list.piece, n);
    while (list.stream->gets(list.piece, DIFF_PIECE_SIZE)) {
      n = std::strlen(list.piece);
      list.long_line.append(list.piece, n);
      if (n + 1 < DIFF_PIECE_SIZE || list.piece[n - 1] == '\n') break;
    }
    list.in_long_line = true;
  }
  ++list.lines_read;
  return true;
}

}  // namespace

std::uint32_t line_hash(const char* text, std::size_t len) {
  std::uint32_t r = 0;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= len; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, text + i, 8);
      r = rotl31(r, 8) ^ block_value(w);
    }
  }
  for (; i < len; ++i) r = rotl31(r, 1) ^ char_value(static_cast<unsigned char>(text[i]));
  return r | 0x80000000u;
}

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

int load_chunk(DiffWork& work, DiffList& list) {
  std::memset(list.key_counts, 0, DIFF_KEY_TABLE_BYTES);
  list.lines_read = 0;
  list.line_count = 0;
  list.ends_unterminated = false;
  list.chunk_start = list.stream->tell();
  while (next_line(list)) {
    if (list.line_count == work.capacity) {
      work.cut_short = true;
      break;
    }
    const std::string_view text = list.text();
    std::uint32_t hash = line_hash(text.data(), text.size());
    list.slots[list.line_count++] = static_cast<std::int32_t>(hash);
    count_key(list.key_counts, hash);
    // A line not ended by a line feed is the last one.
    list.ends_unterminated = text.empty() || text.back() != '\n';
  }
  // A seek that fails leaves the stream failed; the writer checks every
  // list for that once the comparison is over, and makes no file then.
  static_cast<void>(list.stream->seek(list.chunk_start));  // checked as said above
  list.lines_read = 0;
  list.line_start = list.chunk_start;
  return list.line_count;
}

std::string_view read_line_at(DiffList& list, int n) {
  while (list.lines_read <= n) {
    if (!next_line(list)) break;
  }
  return list.text();
}

void seek_to_line(DiffList& list, int n) {
  if (list.lines_read == n + 1) {
    // A failed seek is found as above.
    static_cast<void>(list.stream->seek(list.line_start));
    return;
  }
  while (list.lines_read < n) {
    if (!next_line(list)) break;
  }
}

}  // namespace vx
