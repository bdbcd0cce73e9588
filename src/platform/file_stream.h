// Buffered streams over POSIX file descriptors.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/cpu_level.h"
#include "platform/env.h"
#include "platform/status.h"
#include "platform/stream.h"

namespace vx::platform {

// A file opened by the Env. One buffer serves reading and writing in turn:
// reads fill it in large blocks, gets() copies whole lines out of it with
// memchr, writes collect in it and go out when it is full, on flush, seek,
// a switch to reading, or close. tell() and seek() are byte offsets of the
// file whatever is buffered; truncate() leaves the position where it is.
class FileStream final : public Stream {
 public:
  static constexpr std::size_t BUFFER_SIZE = 128 * 1024;

  // Takes ownership of fd, which is positioned at offset 0 or wherever the
  // caller left it. Its scans run at the given processor level.
  FileStream(int fd, StreamMode mode, bool readable, bool writable, CpuLevel level);
  ~FileStream() override;

  int getc() override;
  bool gets(char* buf, int n) override { return gets_length(buf, n) >= 0; }
  long gets_length(char* buf, int n) override;
  long skip_lines(std::string_view firsts) override;
  std::size_t read(char* buf, std::size_t n) override;
  bool do_write(const char* data, std::size_t len) override;
  char* reserve(std::size_t n) override;
  void commit(std::size_t n) override { tail_ += n; }
  void set_tap(WriteTap* tap) override;
  long long tell() override;
  long long size() override;
  bool do_seek(long long pos) override;
  bool do_truncate(long long pos) override;
  bool do_flush() override;
  bool do_sync() override;
  bool do_close() override;
  bool is_open() const override { return fd_ >= 0; }
  bool error() const override { return error_; }
  std::string error_text() const override;

 private:
  enum class State { Idle, Reading, Writing };
  bool start_reading();
  bool start_writing();
  bool fill();
  bool put(const char* data, std::size_t len);
  bool drain();
  bool write_all(const char* data, std::size_t len);
  bool fail();  // records errno as the stream's error; false

  int fd_;
  StreamMode mode_;
  bool readable_;
  bool writable_;
  CpuLevel level_;
  bool error_ = false;
  int errno_ = 0;  // the first failure's
  State state_ = State::Idle;
  std::unique_ptr<char[]> buf_;
  // Reading: the unread bytes are buf_[head_, tail_). Writing: buf_[0, tail_)
  // waits to go out. base_ is the file offset of buf_[0] (Idle: the offset).
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  long long base_ = 0;
  // Text mode: where the text ends in the buffer (its first 0x1A, or tail_),
  // once skip_lines has looked since the last fill.
  std::size_t text_limit_ = 0;
  bool text_limit_known_ = false;
  // Writing: buf_[0, tapped_) has been given to tap_.
  WriteTap* tap_ = nullptr;
  std::size_t tapped_ = 0;
  void feed_tap();
};

// Writes all of data to the descriptor, again after an interruption; false
// on a write error.
bool write_fd(int fd, const char* data, std::size_t len);

// Opens a host file; null when it cannot be opened or is not a plain file
// (a character device such as /dev/null is accepted, a directory never), with
// the reason in why.
std::unique_ptr<Stream> open_file_stream(const std::string& host_path, Access access, StreamMode mode,
                                         CpuLevel level, Status& why);

// Standard output or error: binary, every write goes straight to the
// descriptor, so that lines of the two keep their order. The descriptor is
// not closed.
class ConsoleStream final : public Stream {
 public:
  explicit ConsoleStream(int fd) : fd_(fd) {}
  int getc() override { return -1; }
  bool do_write(const char* data, std::size_t len) override;
  long long tell() override { return written_; }
  bool do_seek(long long) override { return false; }
  bool do_truncate(long long) override { return false; }
  bool do_flush() override { return open_; }
  bool do_close() override;
  bool is_open() const override { return open_; }
  bool error() const override { return error_; }

 private:
  int fd_;
  long long written_ = 0;
  bool open_ = true;
  bool error_ = false;
};

}  // namespace vx::platform
