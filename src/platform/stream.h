// Byte streams with the two modes the program needs.
//
// Text mode: reads drop carriage returns and end at the byte 0x1A; writes turn
// each line feed into CR LF. Binary mode passes bytes unchanged. Positions
// (tell/seek) are always byte offsets of the underlying data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vx {

enum class StreamMode { Text, Binary };

class Stream {
 public:
  virtual ~Stream() = default;
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Next character (0..255) or -1 at the end of the data (in text mode also
  // at a 0x1A byte, and carriage returns are skipped).
  virtual int getc() = 0;

  // fgets: reads at most n-1 characters, stopping after a line feed, and
  // terminates buf with NUL. Returns false when nothing could be read.
  virtual bool gets(char* buf, int n);

  // Writes len bytes (text mode: each '\n' goes out as "\r\n").
  // Returns false on a write error.
  virtual bool write(const char* data, std::size_t len) = 0;
  bool puts(std::string_view s) { return write(s.data(), s.size()); }
  bool putc(char c) { return write(&c, 1); }
  bool printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  virtual long long tell() = 0;
  virtual bool seek(long long pos) = 0;
  // Cuts the data at pos (after flushing). The position does not move, even
  // when it now lies beyond the end: seek to where work goes on.
  virtual bool truncate(long long pos) = 0;
  virtual bool flush() = 0;
  // Flushes and asks the system to put the data on the disk (fsync); a
  // stream without a disk behind it only flushes.
  virtual bool sync() { return flush(); }
  // Flushes and releases the stream; further calls fail. Returns false when
  // buffered data could not be written.
  virtual bool close() = 0;
  virtual bool is_open() const = 0;
  // True once a read or a write has failed: a read error is never the end of
  // the data, so a reader that stops checks this before taking what it has.
  virtual bool error() const = 0;
  // Why the stream failed (the system's text), or "" while all went well.
  virtual std::string error_text() const { return error() ? "input/output error" : ""; }
};

// Reads one whole line, its line feed included, into line (replacing what
// it held), whatever its length; with max, a line is read no further than
// max + 1 characters, so that a longer one shows by its length. False when
// nothing could be read. A NUL byte cuts the rest of its piece, as gets
// would.
bool get_line(Stream& in, std::string& line, std::size_t max = std::string::npos);

// A stream over a string held in memory: used for console capture in tests
// and anywhere a stream is wanted without a file.
class MemoryStream final : public Stream {
 public:
  explicit MemoryStream(StreamMode mode = StreamMode::Binary, std::string data = {});
  int getc() override;
  bool gets(char* buf, int n) override;
  bool write(const char* data, std::size_t len) override;
  long long tell() override { return static_cast<long long>(pos_); }
  bool seek(long long pos) override;
  bool truncate(long long pos) override;
  bool flush() override { return true; }
  bool close() override { open_ = false; return true; }
  bool is_open() const override { return open_; }
  bool error() const override { return false; }
  const std::string& data() const { return data_; }
  std::string take() { std::string s = std::move(data_); data_.clear(); pos_ = 0; return s; }

 private:
  StreamMode mode_;
  std::string data_;
  std::size_t pos_ = 0;
  bool open_ = true;
};

}  // namespace vx
