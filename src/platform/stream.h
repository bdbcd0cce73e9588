// Byte streams with the two modes the program needs.
//
// Text mode: reads drop carriage returns and end at the byte 0x1A; writes turn
// each line feed into CR LF. Binary mode passes bytes unchanged. Positions
// (tell/seek) are always byte offsets of the underlying data.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vx {

enum class StreamMode { Text, Binary };

// Takes the bytes a stream writes, in order, as they leave its buffer (a
// running checksum of a file, say).
class WriteTap {
 public:
  virtual void take(const char* data, std::size_t len) = 0;

 protected:
  ~WriteTap() = default;
};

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
  // gets, telling the length of what it read up to its first NUL (what
  // strlen would tell of buf), or -1 when nothing could be read.
  virtual long gets_length(char* buf, int n);
  // Passes over whole lines, as gets would read them one by one, up to a
  // line whose first byte is one of firsts; in text mode also up to a line
  // with a carriage return or 0x1A in front. It may stop early in front of
  // any line (one not wholly read ahead, say): the caller then reads that
  // line with gets. Returns the number of lines passed; a stream that cannot
  // look ahead passes none.
  virtual long skip_lines(std::string_view firsts);
  // fread: reads up to n characters as getc gives them (text mode: carriage
  // returns left out, the end at a 0x1A byte) into buf, without a NUL.
  // Returns how many; fewer than n only at the end of the data or on a read
  // error (error() tells which).
  virtual std::size_t read(char* buf, std::size_t n);

  // Writes len bytes (text mode: each '\n' goes out as "\r\n").
  // Returns false on a write error (the reason in error_text()). No result
  // of a write, seek, truncate, flush, sync or close may go unlooked at: a
  // failure stays recorded (error()), so a writer may look once at the end
  // (see Console below for the console's own writes).
  [[nodiscard]] bool write(const char* data, std::size_t len) {
    if (plain_tap_ != nullptr) plain_tap_->take(data, len);
    return do_write(data, len);
  }
  [[nodiscard]] bool puts(std::string_view s) { return write(s.data(), s.size()); }
  [[nodiscard]] bool putc(char c) { return write(&c, 1); }
  [[nodiscard]] bool printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  [[nodiscard]] bool vprintf(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
  // Writes for a file whose writer looks at error() once, when the file is
  // finished (a StagedFile's finish() does): the failure stays recorded in
  // the stream, and nothing of the file is kept after it.
  void emit(std::string_view s) { static_cast<void>(write(s.data(), s.size())); }
  void emitf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Room for n bytes in the stream's own buffer, so that a writer can build
  // them in place and then commit them: as write() would, but without a
  // copy. Null when the stream has no such room (a text stream, one that
  // failed, or any kind without a buffer): the writer then writes.
  virtual char* reserve(std::size_t /*n*/) { return nullptr; }
  // Takes n bytes of the room reserve() gave.
  virtual void commit(std::size_t /*n*/) {}
  // From now on every byte written goes to tap as well, as it will stand in
  // the file, by the time it leaves the stream's buffer: in large blocks
  // where the stream has a buffer, write by write where it has none. Null
  // ends the tap once every byte written under it has been given.
  virtual void set_tap(WriteTap* tap) { plain_tap_ = tap; }

  virtual long long tell() = 0;
  // The size of the data in bytes where it is known (a file), else -1.
  virtual long long size() { return -1; }
  [[nodiscard]] bool seek(long long pos) { return do_seek(pos); }
  // Cuts the data at pos (after flushing). The position does not move, even
  // when it now lies beyond the end: seek to where work goes on.
  [[nodiscard]] bool truncate(long long pos) { return do_truncate(pos); }
  [[nodiscard]] bool flush() { return do_flush(); }
  // Flushes and asks the system to put the data on the disk (fsync); a
  // stream without a disk behind it only flushes.
  [[nodiscard]] bool sync() { return do_sync(); }
  // Flushes and releases the stream; further calls fail. Returns false when
  // buffered data could not be written.
  [[nodiscard]] bool close() { return do_close(); }
  // Closes a stream that was only read, or one given up: nothing of it can
  // be lost, so how the close went means nothing.
  void close_read() { static_cast<void>(do_close()); }
  virtual bool is_open() const = 0;
  // True once a read or a write has failed: a read error is never the end of
  // the data, so a reader that stops checks this before taking what it has.
  virtual bool error() const = 0;
  // Why the stream failed (the system's text), or "" while all went well.
  virtual std::string error_text() const { return error() ? "input/output error" : ""; }

 protected:
  // What a kind of stream does for the calls above (which are not virtual,
  // so that the compiler sees every result that is dropped).
  virtual bool do_write(const char* data, std::size_t len) = 0;
  virtual bool do_seek(long long pos) = 0;
  virtual bool do_truncate(long long pos) = 0;
  virtual bool do_flush() = 0;
  virtual bool do_sync() { return do_flush(); }
  virtual bool do_close() = 0;

 private:
  // The tap of a kind of stream that leaves it to set_tap above.
  WriteTap* plain_tap_ = nullptr;
};

// The console: standard output or error (or what stands for them in a check
// or a test). What goes there is for the people watching the run; a run that
// cannot be watched still does its work, and its result is what its files
// and its exit status say. So a console write that fails is let go here, in
// this one place, and the run goes on.
class Console {
 public:
  Console(Stream& stream) : stream_(stream) {}  // NOLINT: any console stream is one
  void puts(std::string_view text) { static_cast<void>(stream_.puts(text)); }
  void putc(char c) { static_cast<void>(stream_.putc(c)); }
  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void flush() { static_cast<void>(stream_.flush()); }
  Stream& stream() { return stream_; }

 private:
  Stream& stream_;
};

// Reads one whole line, its line feed included, into line (replacing what
// it held), whatever its length; with max, a line is read no further than
// max + 1 characters, so that a longer one shows by its length. False when
// nothing could be read. A NUL byte cuts the rest of its piece, as gets
// would.
bool get_line(Stream& in, std::string& line, std::size_t max = std::string::npos);
// Reads one whole line of a binary stream as its bytes stand, NUL bytes and
// all, its line feed included (the last line may have none); false at the
// end of the data.
bool get_raw_line(Stream& in, std::string& line);

// A stream that reads lines of another one, which it borrows: where it
// stands, whether it is open and whether it failed are the other's; it
// cannot be written, moved or cut.
class BorrowedStream : public Stream {
 public:
  explicit BorrowedStream(Stream& in) : in_(in) {}
  bool gets(char* buf, int n) override { return gets_length(buf, n) >= 0; }
  long long tell() override { return in_.tell(); }
  bool is_open() const override { return in_.is_open(); }
  bool error() const override { return in_.error(); }
  std::string error_text() const override { return in_.error_text(); }

 protected:
  bool do_write(const char*, std::size_t) override { return false; }
  bool do_seek(long long) override { return false; }
  bool do_truncate(long long) override { return false; }
  bool do_flush() override { return false; }
  Stream& in() { return in_; }

 private:
  Stream& in_;
};

// A part of another stream, from where that stream stands to the byte
// offset end (-1: to its end), which must be the start of a line: reads
// stop there. The stream is borrowed and closed with the section.
class StreamSection final : public BorrowedStream {
 public:
  StreamSection(Stream& in, long long end) : BorrowedStream(in), end_(end) {}
  int getc() override { return ended() ? -1 : in().getc(); }
  long gets_length(char* buf, int n) override;

 protected:
  bool do_close() override { return in().close(); }

 private:
  bool ended() { return end_ >= 0 && in().tell() >= end_; }
  long long end_;
};

// A stream over a string held in memory: used for console capture in tests
// and anywhere a stream is wanted without a file.
class MemoryStream final : public Stream {
 public:
  explicit MemoryStream(StreamMode mode = StreamMode::Binary, std::string data = {});
  int getc() override;
  bool gets(char* buf, int n) override;
  std::size_t read(char* buf, std::size_t n) override;
  bool do_write(const char* data, std::size_t len) override;
  void set_tap(WriteTap* tap) override { tap_ = tap; }
  long long tell() override { return static_cast<long long>(pos_); }
  bool do_seek(long long pos) override;
  bool do_truncate(long long pos) override;
  bool do_flush() override { return true; }
  bool do_close() override { open_ = false; return true; }
  bool is_open() const override { return open_; }
  bool error() const override { return false; }
  const std::string& data() const { return data_; }
  std::string take() { std::string s = std::move(data_); data_.clear(); pos_ = 0; return s; }
  // Holds at most limit bytes: what would go beyond is dropped (and the
  // write still counts as done), for a stream that only catches what is said.
  void set_limit(std::size_t limit) { limit_ = limit; }

 private:
  StreamMode mode_;
  std::string data_;
  std::size_t pos_ = 0;
  bool open_ = true;
  WriteTap* tap_ = nullptr;
  std::size_t limit_ = static_cast<std::size_t>(-1);
};

}  // namespace vx
