// Reading the lists for the comparison: the window, key counters, chunks.
#include "output/diff_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "output/diff_scan.h"
#include "platform/stream.h"

namespace vx {

namespace {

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
}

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

// Scans the next line, the common way when it can.
inline bool next_line(CpuLevel cpu, DiffList& list, long long start, long long keep, ScannedLine& line) {
  return scan_line_in_window(cpu, list, start, line) || scan_line(list, start, keep, line);
}

}  // namespace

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
      list->window.reset(new (std::nothrow) char[size]);
      if (!list->window && size > DIFF_MIN_WINDOW_BYTES) size /= 2;
      else if (!list->window) throw std::bad_alloc();
    }
    list->window_size = size;
    list->window_start = 0;
    list->filled = 0;
    list->at_end = false;
    list->marks.clear();
    list->starts.assign(static_cast<std::size_t>(work.capacity) + 1, 0);
    list->text_lengths.assign(static_cast<std::size_t>(work.capacity), 0);
    list->kinds.assign(static_cast<std::size_t>(work.capacity), DiffList::Kind::Plain);
  }
  work.line_of_key.assign(65536, 0);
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
  const CpuLevel cpu = work.cpu;
  long long at = from;
  ScannedLine line;
  for (;;) {
    if (list.line_count == work.capacity) {
      if (next_line(cpu, list, at, from, line)) work.cut_short = true;
      break;
    }
    if (!next_line(cpu, list, at, from, line)) break;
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
  list.window.reset(new char[DIFF_MIN_WINDOW_BYTES]);
  list.window_size = DIFF_MIN_WINDOW_BYTES;
  ScannedLine line;
  if (!next_line(CpuLevel::Baseline, list, 0, 0, line)) return false;
  list.starts = {0, line.end};
  list.text_lengths = {line.text_length};
  list.kinds = {line.kind};
  const LineText first = read_line_at(list, 0);
  text.assign(first.body);
  if (first.feed) text.push_back('\n');
  return true;
}

}  // namespace vx
