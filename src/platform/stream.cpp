/*
 * Builds the line, block and formatted calls of a stream on a few primitives. By default reads go
 * through getc() one character at a time, and formatted output meets in vprintf() and leaves
 * through write(). get_line() and get_raw_line() join gets() pieces until a line is whole.
 * MemoryStream reads and writes at one shared position, so what was just written is read back only
 * after a seek.
 */
#include "platform/stream.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/format_text.h"

namespace vx {

bool Stream::gets(char* buf, int n) {
  if (n <= 0) return false;
  int i = 0;
  while (i < n - 1) {
    int c = getc();
    if (c < 0) break;
    buf[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // Terminated even when nothing was read; only n <= 0 leaves buf untouched.
  buf[i] = '\0';
  return i > 0;
}

long Stream::gets_length(char* buf, int n) {
  if (!gets(buf, n)) return -1;
  return static_cast<long>(std::strlen(buf));
}

long Stream::skip_lines(std::string_view /*firsts*/) { return 0; }

std::size_t Stream::read(char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    int c = getc();
    if (c < 0) break;
    buf[got++] = static_cast<char>(c);
  }
  return got;
}

long StreamSection::gets_length(char* buf, int n) {
  if (ended()) {
    if (n > 0) buf[0] = '\0';
    return -1;
  }
  // The end is checked only before a read, so an end_ inside a line would let this read run past
  // it.
  return in().gets_length(buf, n);
}

bool get_line(Stream& in, std::string& line, std::size_t max) {
  line.clear();
  constexpr int kPiece = 1026;  // a line of 1,024 characters and its line feed in one read
  char piece[kPiece];
  while (line.size() <= max && in.gets(piece, kPiece)) {
    const std::size_t n = std::strlen(piece);
    line.append(piece, n);
    // A full piece holds 1,025 characters; a shorter one ended at a line feed, a NUL or the end of
    // the data. Only a full piece reaches the second test, so n - 1 cannot wrap.
    if (n + 1 < static_cast<std::size_t>(kPiece) || piece[n - 1] == '\n') return true;
  }
  // Reached with text when the data ends right after a full piece.
  return !line.empty();
}

bool get_raw_line(Stream& in, std::string& line) {
  line.clear();
  constexpr int kPiece = 4096;
  char piece[kPiece];
  for (;;) {
    const long long at = in.tell();
    if (!in.gets(piece, kPiece)) break;
    // The bytes a piece took are told by the position, which counts NULs.
    const long long now = in.tell();
    // For "a\0b\n" the position moves by 4 where strlen would tell 1. An unknown position, or a
    // step too large for the piece, falls back to strlen.
    const std::size_t n = at >= 0 && now > at && now - at < kPiece ? static_cast<std::size_t>(now - at)
                                                                      : std::strlen(piece);
    line.append(piece, n);
    if (n + 1 < static_cast<std::size_t>(kPiece) || piece[n - 1] == '\n') break;
  }
  return !line.empty();
}

bool Stream::printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const bool written = vprintf(fmt, args);
  va_end(args);
  return written;
}

bool Stream::vprintf(const char* fmt, va_list args) {
  // Stays false if format_text never calls the sink, so that counts as a failure.
  bool written = false;
  const bool formatted =
      format_text([&](const char* data, std::size_t len) { written = write(data, len); }, fmt, args);
  return formatted && written;
}

void Stream::emitf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  static_cast<void>(vprintf(fmt, args));
  va_end(args);
}

void Console::printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  static_cast<void>(stream_.vprintf(fmt, args));
  va_end(args);
}

MemoryStream::MemoryStream(StreamMode mode, std::string data) : mode_(mode), data_(std::move(data)) {}

int MemoryStream::getc() {
  if (!open_) return -1;
  while (pos_ < data_.size()) {
    // Unsigned, so that byte 0xFF comes out as 255 and not as the end mark -1.
    unsigned char c = static_cast<unsigned char>(data_[pos_]);
    if (mode_ == StreamMode::Text) {
      // The position stays on the mark, so later calls end here too.
      if (c == 0x1A) return -1;
      ++pos_;
      if (c == '\r') continue;
      return c;
    }
    ++pos_;
    return c;
  }
  return -1;
}

bool MemoryStream::gets(char* buf, int n) {
  // Binary data is passed up to its line feed in one copy.
  if (mode_ != StreamMode::Binary || !open_ || n <= 0) return Stream::gets(buf, n);
  if (pos_ >= data_.size()) {
    buf[0] = '\0';
    return false;
  }
  std::size_t take = std::min(static_cast<std::size_t>(n - 1), data_.size() - pos_);
  // For "ab\ncd" with ample room, take drops from 5 to 3, the line feed included.
  if (const void* feed = std::memchr(data_.data() + pos_, '\n', take))
    take = static_cast<std::size_t>(static_cast<const char*>(feed) - (data_.data() + pos_)) + 1;
  std::memcpy(buf, data_.data() + pos_, take);
  buf[take] = '\0';
  pos_ += take;
  return take > 0;
}

std::size_t MemoryStream::read(char* buf, std::size_t n) {
  if (!open_ || pos_ >= data_.size()) return 0;
  std::size_t end = data_.size();
  if (mode_ == StreamMode::Text) {
    const void* mark = std::memchr(data_.data() + pos_, 0x1A, end - pos_);
    if (mark != nullptr) end = static_cast<std::size_t>(static_cast<const char*>(mark) - data_.data());
  }
  std::size_t got = 0;
  while (got < n && pos_ < end) {
    std::size_t take = std::min(n - got, end - pos_);
    if (mode_ == StreamMode::Text) {
      const void* cr = std::memchr(data_.data() + pos_, '\r', take);
      if (cr != nullptr) take = static_cast<std::size_t>(static_cast<const char*>(cr) - (data_.data() + pos_));
    }
    std::memcpy(buf + got, data_.data() + pos_, take);
    got += take;
    pos_ += take;
    // Steps over the carriage return that ended the run; with one in front take is 0, and this
    // alone moves the loop on.
    if (mode_ == StreamMode::Text && pos_ < end && data_[pos_] == '\r') ++pos_;
  }
  return got;
}

bool MemoryStream::do_write(const char* data, std::size_t len) {
  if (!open_) return false;
  std::string piece;
  const char* src = data;
  std::size_t n = len;
  if (mode_ == StreamMode::Text && std::memchr(data, '\n', len) != nullptr) {
    piece.reserve(len + 16);
    for (std::size_t i = 0; i < len; ++i) {
      if (data[i] == '\n') piece.push_back('\r');
      piece.push_back(data[i]);
    }
    src = piece.data();
    n = piece.size();
  }
  if (pos_ >= limit_) return true;
  // The limit counts stored bytes, after line feeds have grown: "a\n" in text mode under a limit
  // of 2 keeps "a\r".
  n = std::min(n, limit_ - pos_);
  // A seek may have gone past the end: the gap is filled with NULs, which also keeps the
  // subtraction below from wrapping.
  if (pos_ > data_.size()) data_.resize(pos_, '\0');
  // With 5 bytes held, 4 written at position 3 replace 2 and extend the data to 7.
  std::size_t overlap = std::min(n, data_.size() - pos_);
  data_.replace(pos_, overlap, src, n);
  pos_ += n;
  if (tap_ != nullptr) tap_->take(src, n);
  return true;
}

bool MemoryStream::do_seek(long long pos) {
  if (pos < 0) return false;
  pos_ = static_cast<std::size_t>(pos);
  return true;
}

bool MemoryStream::do_truncate(long long pos) {
  if (pos < 0) return false;
  // A pos beyond the end lengthens the data with NULs.
  data_.resize(static_cast<std::size_t>(pos));
  return true;
}

}  // namespace vx
