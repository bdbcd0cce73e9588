// Writing the commands of one chunk: keep, drop, insert and move, walking
// both chunks from their starts.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "output/diff_list.h"
#include "platform/stream.h"

namespace vx {

namespace {

// The letter and the count in decimal ("%c%d\n"; a count is at least 1).
void write_command(DiffWork& work, char letter, int count) {
  char text[16];
  char* end = text + sizeof text;
  char* p = end;
  *--p = '\n';
  auto n = static_cast<unsigned>(count);
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  *--p = letter;
  work.diff_stream->emit(std::string_view(p, static_cast<std::size_t>(end - p)));
}

void write_text(DiffWork& work, const LineText& text) {
  work.diff_stream->emit(text.body);
  if (text.feed) work.diff_stream->emit("\n");
}

// "A" with the count, then the new lines from `from` on, read again. The new
// list's unterminated last line would run into whatever command followed it:
// when old lines are still to be dropped (o short of the chunk's end, or a
// chunk cut short, so the previous issue goes on) it is held back and
// written after every other command.
void insert_lines(DiffWork& work, int from, int count, int o) {
  DiffList& list = work.new_list;
  bool more_follows = work.cut_short || o < work.old_list.line_count;
  bool hold = more_follows && list.ends_unterminated && from + count == list.line_count;
  int written = hold ? count - 1 : count;
  if (written > 0) {
    write_command(work, 'A', written);
    for (int n = from; n < from + written; ++n) write_text(work, read_line_at(list, n));
  }
  if (hold) {
    const LineText last = read_line_at(list, from + count - 1);
    work.held_line = std::string(last.body) + (last.feed ? "\n" : "");
    work.line_held = true;
  }
}

// The linked lines from old o and new w on whose bytes are the same, line
// for line, as far as both stand in their windows: the same bytes make the
// same texts.
int same_lines(DiffWork& work, int o, int w) {
  const DiffList& old_list = work.old_list;
  const DiffList& new_list = work.new_list;
  const std::int32_t* os = old_list.slots;
  int k = 0;
  while (o + k < old_list.line_count && w + k < new_list.line_count && os[o + k] == w + k) ++k;
  if (k < 2) return 0;
  const long long old_start = old_list.starts[static_cast<std::size_t>(o)];
  const long long new_start = new_list.starts[static_cast<std::size_t>(w)];
  const long long old_end = old_list.starts[static_cast<std::size_t>(o + k)];
  const long long new_end = new_list.starts[static_cast<std::size_t>(w + k)];
  if (old_end - old_start != new_end - new_start || old_start < old_list.window_start ||
      new_start < new_list.window_start ||
      old_end > old_list.window_start + static_cast<long long>(old_list.filled) ||
      new_end > new_list.window_start + static_cast<long long>(new_list.filled))
    return 0;
  for (int j = 1; j < k; ++j) {
    if (old_list.starts[static_cast<std::size_t>(o + j)] - old_start !=
        new_list.starts[static_cast<std::size_t>(w + j)] - new_start)
      return 0;
  }
  const char* old_bytes = old_list.window.get() + (old_start - old_list.window_start);
  const char* new_bytes = new_list.window.get() + (new_start - new_list.window_start);
  return std::memcmp(old_bytes, new_bytes, static_cast<std::size_t>(old_end - old_start)) == 0 ? k : 0;
}

// The header line and the copyright lines after it always go out in full.
void force_leading_lines(DiffWork& work) {
  if (work.forced_lines <= 0) return;
  std::int32_t* ns = work.new_list.slots;
  for (int n = 1; n <= work.forced_lines && n < work.new_list.line_count; ++n) {
    if (ns[n] >= 0) ns[n] = -1;
  }
  work.forced_lines = 0;
}

// One command from old line o and new line w on: keep the lines that are
// the same, else drop the old lines not wanted here, else insert the new
// lines not found here, else settle crossed links. Moves o and w past the
// lines the command accounts for.
void emit_next_command(DiffWork& work, int& o, int& w) {
  DiffList& old_list = work.old_list;
  DiffList& new_list = work.new_list;
  std::int32_t* os = old_list.slots;
  std::int32_t* ns = new_list.slots;
  const int old_count = old_list.line_count;
  const int new_count = new_list.line_count;

  int run = same_lines(work, o, w);
  o += run;
  w += run;
  while (o < old_count && w < new_count && os[o] == w) {
    const LineText old_text = read_line_at(old_list, o);
    const LineText new_text = read_line_at(new_list, w);
    if (old_text != new_text) {
      os[o] = -1;
      ns[w] = -1;
      break;
    }
    ++o;
    ++w;
    ++run;
  }
  if (run > 0) {
    write_command(work, 'C', run);
    return;
  }

  while (o < old_count && os[o] < w) {  // unlinked (negative) or linked behind w
    ++o;
    ++run;
  }
  if (run > 0) {
    write_command(work, 'D', run);
    return;
  }

  int from = w;
  while (w < new_count && ns[w] < o) ++w;  // unlinked or linked behind o
  if (w > from) {
    insert_lines(work, from, w - from, o);
    return;
  }

  // Crossed links: old o belongs further on in the new chunk, new w further
  // on in the old one; take the shorter way round (the insert on a tie).
  int a = os[o];
  int b = ns[w];
  if (b - o < a - w) {
    write_command(work, 'D', b - o);
    o = b;
  } else {
    insert_lines(work, w, a - w, o);
    w = a;
  }
}

}  // namespace

void emit_commands(DiffWork& work) {
  const int old_count = work.old_list.line_count;
  const int new_count = work.new_list.line_count;
  force_leading_lines(work);

  int o = 0;
  int w = 0;
  // The previous issue is used up while the new list goes on beyond this
  // chunk: the whole chunk is new, and the next one starts after it.
  if (old_count == 0 && work.cut_short && new_count > 0) {
    insert_lines(work, 0, new_count, o);
    w = new_count;
  }

  while (o < old_count && w < new_count) emit_next_command(work, o, w);

  // Old lines left over are dropped, also when the chunk was cut short: the
  // next old chunk starts after this one, and every line the walk did not
  // reach is unlinked or linked behind w. New lines left over come again in
  // the next chunk, or are inserted after the last one.
  if (o < old_count) write_command(work, 'D', old_count - o);
  if (!work.cut_short && w < new_count) {
    insert_lines(work, w, new_count - w, old_count);
    w = new_count;
  }
  work.next_new_line = w;
}

bool compare_lists(DiffWork& work) {
  start_lists(work);
  long long old_from = 0;
  long long new_from = 0;
  do {
    work.cut_short = false;
    load_chunk(work, work.new_list, new_from);
    load_chunk(work, work.old_list, old_from);

    // A combined counter is 1 exactly when the key occurs once in each chunk.
    std::uint8_t* old_keys = work.old_list.key_counts;
    const std::uint8_t* new_keys = work.new_list.key_counts;
    for (std::size_t i = 0; i < DIFF_KEY_TABLE_BYTES; ++i) old_keys[i] &= new_keys[i];

    bool anchored = link_lines(work);
    if (work.cut_short && anchored) cut_after_links(work);
    emit_commands(work);

    // The next chunks start after the old one's last line and at the first
    // new line no command accounted for.
    if (work.cut_short) {
      old_from = work.old_list.starts[static_cast<std::size_t>(work.old_list.line_count)];
      new_from = work.new_list.starts[static_cast<std::size_t>(work.next_new_line)];
    }
  } while (work.cut_short);

  if (work.line_held) {
    write_command(work, 'A', 1);
    work.diff_stream->emit(work.held_line);
    work.line_held = false;
  }
  return !work.diff_stream->error();
}

}  // namespace vx
