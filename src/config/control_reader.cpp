#include "config/control_reader.h"

#include <algorithm>

#include "core/entry_state.h"
#include "core/text_numbers.h"
#include "platform/stream.h"

namespace vx {

bool ControlReader::next_line(std::string& text, std::size_t max, bool& too_long) {
  if (!read_whole_line(in_, text, max, too_long)) return false;
  ++line_number_;
  if (line_number_ == 1) skip_byte_order_mark(text);
  return true;
}

long ControlReader::skip_data_lines(std::string_view firsts) {
  const long passed = in_.skip_lines(firsts);
  line_number_ += passed;
  return passed;
}

bool ControlReader::next_data_line(std::string& text, bool& too_long) {
  // As the processing reads: the byte behind the longest line is cleared by
  // the read only when the read filled every place.
  char piece[kLineReadSize + 1];
  piece[kLineReadSize] = 'x';
  if (!in_.gets(piece, kLineReadSize + 1)) return false;
  ++line_number_;
  too_long = piece[kLineReadSize] == '\0' && piece[kLineReadSize - 1] != '\n';
  if (!too_long) {
    text.assign(piece);
    return true;
  }
  text.assign(piece, kLineReadSize);
  for (int c = in_.getc(); c >= 0 && c != '\n'; c = in_.getc()) {
  }
  return true;
}

bool ends_data_stream(const char* line) {
  if (line[0] == ';') return false;
  const char* p = skip_blanks(line);
  static constexpr char kFiles[] = "FILES";
  for (int i = 0; i < 5; ++i) {
    char c = p[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kFiles[i]) return false;
  }
  return true;
}

namespace {

// Whether a data line comes before the first statement, as the source-file
// processing takes it: empty (up to a NUL) but for blanks, or a comment.
// Of a line too long to be taken only a comment does.
bool before_first_statement(const char* line, bool too_long) {
  if (line[0] == ';') return true;
  if (too_long) return false;
  for (const char* p = line; *p != '\0'; ++p)
    if (!is_blank(static_cast<unsigned char>(*p))) return false;
  return true;
}

}  // namespace

namespace {

// The data gathered in blocks of about a megabyte, and joined once its size
// is known: the text is held once (and a block), never twice while a
// growing text is moved to a larger place.
class DataBlocks {
 public:
  void add(const std::string& line) {
    if (blocks_.empty() || blocks_.back().size() + line.size() + 1 > kBlockSize) {
      blocks_.emplace_back();
      blocks_.back().reserve(std::max(kBlockSize, line.size() + 1));
    }
    // Every line ends in a line feed (a last line without one gets it, as
    // does a line cut at a NUL): the processing takes either alike.
    const bool fed = !line.empty() && line.back() == '\n';
    blocks_.back() += line;
    if (!fed) blocks_.back() += '\n';
    size_ += line.size() + (fed ? 0 : 1);
  }
  std::size_t size() const { return size_; }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }
  void join(std::string& text) {
    text.clear();
    text.reserve(size_);
    for (std::string& block : blocks_) {
      text += block;
      std::string().swap(block);
    }
    blocks_.clear();
  }

 private:
  static constexpr std::size_t kBlockSize = 1 << 20;
  std::vector<std::string> blocks_;
  std::size_t size_ = 0;
};

}  // namespace

bool DataEnd::ends(const char* line, bool too_long) {
  const bool first_line = first_line_;
  first_line_ = false;
  if (statement_seen_) return !too_long && ends_data_stream(line);
  std::string seen = line;
  // The processing skips a byte-order mark in front of the data.
  if (first_line) skip_byte_order_mark(seen);
  statement_seen_ = !before_first_statement(seen.c_str(), too_long);
  return false;
}

bool read_own_data(ControlReader& reader, OwnData& data, std::size_t held_limit) {
  Stream& in = reader.stream();
  data = OwnData{};
  data.first_line = reader.line_number() + 1;
  data.start = in.tell();
  // Data that cannot fit under the limit is not held even for a start.
  const long long size = in.size();
  if (data.start >= 0 && size - data.start > static_cast<long long>(held_limit))
    data.in_file = true;
  DataBlocks blocks;
  std::string line;
  bool too_long = false;
  DataEnd data_end;
  for (;;) {
    const long long line_start = data.in_file ? in.tell() : -1;
    if (!reader.next_data_line(line, too_long)) break;
    if (data_end.ends(line.c_str(), too_long)) {
      if (data.in_file) {
        data.end = line_start;
      } else {
        blocks.join(data.text);
      }
      return true;
    }
    if (data.in_file) {
      // Only a line that begins with a blank or an F can end the data.
      if (data_end.statement_seen()) reader.skip_data_lines(" \t\v\f\rFf");
      continue;
    }
    blocks.add(line);
    if (blocks.size() > held_limit && data.start >= 0) {
      // Too large to hold: the data is read again from the file.
      blocks.clear();
      data.in_file = true;
    }
  }
  if (!data.in_file) blocks.join(data.text);
  return false;
}

bool read_own_data_once(ControlReader& reader, OwnData& data, std::size_t held_limit) {
  Stream& in = reader.stream();
  const long long start = in.tell();
  const long long size = in.size();
  if (start < 0 || size - start <= static_cast<long long>(held_limit)) return read_own_data(reader, data, held_limit);
  data = OwnData{};
  data.first_line = reader.line_number() + 1;
  data.start = start;
  data.in_file = true;
  data.end_guessed = true;
  // The last bytes from the first line that begins in them: the byte
  // before them shows whether one begins with them.
  if (!in.seek(size - static_cast<long long>(held_limit) - 1)) return false;
  for (int c = in.getc(); c >= 0 && c != '\n'; c = in.getc()) {
  }
  std::string line;
  bool too_long = false;
  for (;;) {
    const long long line_start = in.tell();
    if (!reader.next_data_line(line, too_long)) return false;
    if (!too_long && ends_data_stream(line.c_str())) {
      data.end = line_start;
      data.end_line = reader.line_number();
      return true;
    }
  }
}

std::vector<ControlLine> read_table_lines(ControlReader& reader) {
  std::vector<ControlLine> lines;
  ControlLine line;
  while (reader.next_line(line.text, kControlLineMax, line.too_long)) {
    line.number = reader.line_number();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace vx
