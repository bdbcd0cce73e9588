// The comparison behind the difference file: both lists are taken in chunks
// of at most `capacity` lines, each line held only as a 32-bit hash, and the
// line texts are read again from the lists while the commands are written.
// A line is a whole line, whatever its length: the commands count lines as
// every applier of difference files does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vx {
class Stream;

// One read of a line: a line of up to 1,024 characters and its line feed
// comes in one; a longer one is put together from several.
inline constexpr int DIFF_PIECE_SIZE = 1026;
inline constexpr int DIFF_FULL_CAPACITY = 16200;  // lines per chunk when memory allows
inline constexpr int DIFF_CAPACITY_STEP = 100;
inline constexpr std::size_t DIFF_KEY_TABLE_BYTES = 16384;  // 65536 two-bit counters

// Bytes of the work area for a capacity: two key tables, two slot arrays.
inline constexpr std::size_t diff_work_area_bytes(int capacity) {
  return 2 * DIFF_KEY_TABLE_BYTES + 8 * static_cast<std::size_t>(capacity);
}

// One of the two lists while they are compared.
struct DiffList {
  Stream* stream = nullptr;
  int lines_read = 0;                  // lines read since the chunk start
  std::uint8_t* key_counts = nullptr;  // 2-bit counter per low 16 bits of a hash
  std::int32_t* slots = nullptr;       // negative: the hash (unlinked); else the partner line
  int line_count = 0;                  // lines in the chunk
  long long chunk_start = 0;           // stream position of the chunk's first line
  long long line_start = 0;            // stream position of the line read last
  // The chunk's last line is the list's last line, without a line feed:
  // nothing may follow it in the file.
  bool ends_unterminated = false;
  // The line read last: in piece when one read took it whole, else in
  // long_line. Use text().
  char piece[DIFF_PIECE_SIZE] = {};
  std::size_t piece_length = 0;
  bool in_long_line = false;
  std::string long_line;
  std::string_view text() const {
    return in_long_line ? std::string_view(long_line) : std::string_view(piece, piece_length);
  }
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
};

// The 32-bit hash of a line text (top bit always set).
std::uint32_t line_hash(const char* text);
std::uint32_t line_hash(const char* text, std::size_t len);

// The allocation of the work area: new[] without exceptions, null on failure.
unsigned char* allocate_work_area(std::size_t bytes);

// Gets the work area in one piece, lowering capacity in steps of 100 while
// the allocation fails; null (capacity then below 100) when none can be had.
std::unique_ptr<unsigned char[]> get_work_area(int& capacity,
                                               unsigned char* (*allocate)(std::size_t) = allocate_work_area);
// Points the key tables and slot arrays of both lists into the area.
void attach_work_area(DiffWork& work, unsigned char* area);

// Reads the next chunk of the list; returns its line count.
int load_chunk(DiffWork& work, DiffList& list);
// The text of line n of the chunk (reading forward only), valid until the
// list's next read.
std::string_view read_line_at(DiffList& list, int n);
// Moves the list's reading position to the start of line n of the chunk.
void seek_to_line(DiffList& list, int n);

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
