// The comparison behind the difference file: both lists are taken in chunks
// of at most `capacity` lines, each line held as a 32-bit hash. The text of a
// chunk is read once, in large blocks, into a window of each list; while the
// commands are written the lines are taken from there, and read again from
// the list only when the chunk was larger than its window. So the memory in
// use is bounded by the capacity and the window, whatever the lists' length.
// A line is a whole line, whatever its length: the commands count lines as
// every applier of difference files does. The lists may come as stored:
// the comparison takes them as text itself (carriage returns are no part of
// a line, the byte 0x1A ends the list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cpu_level.h"

namespace vx {
class Stream;

// A line holding a NUL byte ends with the piece of 1,025 characters that
// holds it, and its text with the character before the NUL: lines were read
// in pieces of a line of 1,024 characters and its line feed.
inline constexpr int DIFF_PIECE_SIZE = 1026;
inline constexpr int DIFF_FULL_CAPACITY = 16200;  // lines per chunk when memory allows
inline constexpr int DIFF_CAPACITY_STEP = 100;
inline constexpr std::size_t DIFF_KEY_TABLE_BYTES = 16384;  // 65536 two-bit counters
// Bytes of each list kept at a time: a chunk of 16,200 lines of up to about
// 120 characters is read once.
inline constexpr std::size_t DIFF_WINDOW_BYTES = std::size_t{4} << 20;
inline constexpr std::size_t DIFF_MIN_WINDOW_BYTES = 4096;
inline constexpr std::size_t DIFF_READ_STEP = 256 * 1024;  // bytes read into a window at once

// Bytes of the work area for a capacity: two key tables, two slot arrays.
inline constexpr std::size_t diff_work_area_bytes(int capacity) {
  return 2 * DIFF_KEY_TABLE_BYTES + 8 * static_cast<std::size_t>(capacity);
}

// One of the two lists while they are compared. Offsets count the bytes the
// stream gave since the comparison began.
struct DiffList {
  Stream* stream = nullptr;
  std::uint8_t* key_counts = nullptr;  // 2-bit counter per low 16 bits of a hash
  std::int32_t* slots = nullptr;       // negative: the hash (unlinked); else the partner line
  int line_count = 0;                  // lines in the chunk
  // The chunk's last line is the list's last line, without a line feed:
  // nothing may follow it in the file.
  bool ends_unterminated = false;

  // Where each line of the chunk starts (one more: where the last one
  // ends), the length of its text, and how the text stands in the bytes:
  // the bytes before the line feed (Fed: with a line feed, and maybe a
  // carriage return before it; Plain: the list's last line, without one;
  // the length counts no line feed), or apart from them (Cooked: carriage
  // returns within, or cut by a NUL; the length counts the whole text).
  enum class Kind : std::uint8_t { Plain, Fed, Cooked };
  std::vector<long long> starts;
  std::vector<long long> text_lengths;
  std::vector<Kind> kinds;
  long long chunk_start = 0;

  // The window: window[0, filled) holds the bytes from offset window_start.
  std::unique_ptr<char[]> window;
  std::size_t window_size = 0;
  long long window_start = 0;
  std::size_t filled = 0;
  bool at_end = false;  // the text ended, or the stream failed
  // Stream positions to read the text again from: each read's first offset
  // and the stream position it began at.
  struct Mark {
    long long offset;
    long long position;
  };
  std::vector<Mark> marks;
  std::string long_text;    // a text longer than the window, put together
  std::string cooked_text;  // a Cooked line's text
};

struct DiffWork {
  int capacity = DIFF_FULL_CAPACITY;
  bool cut_short = false;
  Stream* diff_stream = nullptr;
  DiffList old_list;
  DiffList new_list;
  int forced_lines = 0;  // copyright lines sent in full, first chunk only
  int next_new_line = 0; // where the emitter stopped in the new chunk
  // The new list's unterminated last line, when an insert reached it while
  // old lines were still to be dropped: written after every other command.
  bool line_held = false;
  std::string held_line;
  std::size_t window_bytes = DIFF_WINDOW_BYTES;  // per list
  // The new chunk's line of each key (the last one; used for keys that
  // occur once).
  std::vector<std::int32_t> line_of_key;
  // The processor level of the line scans.
  CpuLevel cpu = CpuLevel::Baseline;
};

// The 32-bit hash of a line text (top bit always set).
std::uint32_t line_hash(const char* text);
std::uint32_t line_hash(const char* text, std::size_t len);
// The hash's running value (without the top bit) after more text; the hash
// of a text read in parts is the running value over all of them, top bit set.
std::uint32_t line_hash_more(std::uint32_t running, const char* text, std::size_t len);

// The allocation of the work area: new[] without exceptions, null on failure.
unsigned char* allocate_work_area(std::size_t bytes);

// Gets the work area in one piece, lowering capacity in steps of 100 while
// the allocation fails; null (capacity then below 100) when none can be had.
std::unique_ptr<unsigned char[]> get_work_area(int& capacity,
                                               unsigned char* (*allocate)(std::size_t) = allocate_work_area);
// Points the key tables and slot arrays of both lists into the area.
void attach_work_area(DiffWork& work, unsigned char* area);

// Gets the windows and line tables of both lists; the lists are read from
// their current positions.
void start_lists(DiffWork& work);
// Reads the next chunk of the list, from the offset `from` on; returns its
// line count.
int load_chunk(DiffWork& work, DiffList& list, long long from);
// A line's text: without its line feed, and whether it had one.
struct LineText {
  std::string_view body;
  bool feed = false;
  bool operator==(const LineText&) const = default;
};
// The text of line n of the chunk, valid until the list's next read.
LineText read_line_at(DiffList& list, int n);
// The text of the first line of a list, from its current position, its line
// feed included; false when the list has none.
bool read_first_line(Stream& stream, std::string& text);

// Links equal lines of the two chunks; true when the first two passes
// linked at least one line.
bool link_lines(DiffWork& work);
// Cuts both chunks after their last linked lines.
void cut_after_links(DiffWork& work);
// Writes the commands of one chunk; sets next_new_line.
void emit_commands(DiffWork& work);

// Runs the chunk loop over both lists, from their current positions, and
// writes every command; returns false when writing failed.
bool compare_lists(DiffWork& work);

}  // namespace vx
