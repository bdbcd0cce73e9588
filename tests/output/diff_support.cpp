/*
 * Runs the list comparison on texts held in memory and replays the commands it writes, so a test
 * can check both the exact commands and the list they rebuild. diff_commands packs its arguments
 * into a DiffRun for diff_commands_run, whose output apply_commands then reads alongside the old
 * text. Both replay inputs pass through as_text first, so carriage returns and the end byte never
 * reach the command parser.
 */
#include "output/diff_support.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "output/diff_list.h"
#include "platform/stream.h"

namespace vx::test {

namespace {

// Reads whole lines, each with its line feed.
class LineReader {
 public:
  // Keeps a reference, not a copy: the text must outlive the reader, which is why callers name the
  // result of as_text before building one.
  explicit LineReader(const std::string& text) : text_(text) {}
  bool next(std::string& piece) {
    if (pos_ >= text_.size()) return false;
    const std::size_t line_feed = text_.find('\n', pos_);
    // A last line without a line feed comes back as it is: "a\nb" gives "a\n", then "b".
    const std::size_t end = line_feed == std::string::npos ? text_.size() : line_feed + 1;
    piece.assign(text_, pos_, end - pos_);
    pos_ = end;
    return true;
  }
  bool at_end() const { return pos_ >= text_.size(); }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

bool parse_command(const std::string& line, char& letter, int& count) {
  if (line.size() < 3 || line.back() != '\n') return false;
  letter = line[0];
  if (letter != 'A' && letter != 'C' && letter != 'D') return false;
  // A first digit from 1 to 9 rules out both a zero count and leading zeros.
  if (line[1] < '1' || line[1] > '9') return false;
  count = 0;
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    count = count * 10 + (line[i] - '0');
  }
  return true;
}

}  // namespace

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string diff_commands(const std::string& old_text, const std::string& new_text, int capacity,
                          int forced_lines) {
  DiffRun how;
  how.capacity = capacity;
  how.forced_lines = forced_lines;
  return diff_commands_run(old_text, new_text, how);
}

std::string diff_commands_run(const std::string& old_bytes, const std::string& new_bytes, const DiffRun& how,
                              bool* compared) {
  MemoryStream old_stream(how.mode, old_bytes);
  MemoryStream new_stream(how.mode, new_bytes);
  MemoryStream diff(StreamMode::Binary);
  std::vector<unsigned char> area(diff_work_area_bytes(how.capacity));
  DiffWork work;
  work.capacity = how.capacity;
  work.window_bytes = how.window;
  work.cpu = how.cpu;
  attach_work_area(work, area.data());
  work.old_list.stream = &old_stream;
  work.new_list.stream = &new_stream;
  work.diff_stream = &diff;
  work.forced_lines = how.forced_lines;
  const bool ok = compare_lists(work);
  // A failed comparison still returns what was written so far; only *compared tells the two apart.
  if (compared != nullptr) *compared = ok;
  return diff.data();
}

// Piece by piece, not byte by byte: the tests are built without
// optimisation and run this over lists of tens of thousands of lines.
std::string as_text(const std::string& bytes) {
  // Without a 0x1A, find gives npos and min turns that into the full size.
  const std::size_t end = std::min(bytes.size(), bytes.find('\x1a'));
  std::string text;
  text.reserve(end);
  for (std::size_t from = 0; from < end;) {
    const std::size_t cr = std::min(end, bytes.find('\r', from));
    text.append(bytes, from, cr - from);
    from = cr + 1;
  }
  return text;
}

Applied apply_commands(const std::string& old_text, const std::string& body) {
  Applied result;
  std::string old_plain = as_text(old_text);
  std::string body_plain = as_text(body);
  LineReader base(old_plain);
  LineReader diff(body_plain);
  std::string command;
  std::string piece;
  int number = 0;
  while (diff.next(command)) {
    ++number;
    char letter;
    int count;
    if (!parse_command(command, letter, count)) {
      result.error = "bad command " + std::to_string(number) + ": \"" + command + "\"";
      return result;
    }
    for (int i = 0; i < count; ++i) {
      // Inserted lines come from the body itself, kept and dropped ones from the old text. An
      // inserted line without its line feed would swallow the command after it: "pr" before "D1"
      // reads as "prD1".
      bool got = letter == 'A' ? diff.next(piece) : base.next(piece);
      if (!got) {
        result.error = std::string("file ends inside command ") + letter + std::to_string(count);
        return result;
      }
      if (letter != 'D') result.text += piece;
    }
  }
  if (!base.at_end()) {
    result.error = "old lines left that no command accounts for";
    return result;
  }
  result.ok = true;
  return result;
}

void split_reference(const std::string& diff, std::string& reference, std::string& body) {
  std::string plain = as_text(diff);
  LineReader reader(plain);
  // next leaves its argument alone at the end of the text, so an empty diff needs this to give an
  // empty reference.
  reference.clear();
  reader.next(reference);
  body = plain.substr(reference.size());
}

}  // namespace vx::test
