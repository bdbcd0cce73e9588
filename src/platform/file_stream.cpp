#include "platform/file_stream.h"

#include "platform/byte_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstring>


namespace vx::platform {
namespace {

constexpr unsigned char TEXT_END = 0x1A;

// Offset of the first carriage return or end-of-text byte in p[0, n), or n.
std::size_t first_cr_or_end(CpuLevel level, const char* p, std::size_t n) {
  return static_cast<std::size_t>(find_first_of<'\r', static_cast<char>(TEXT_END)>(level, p, p + n) - p);
}

// Copies the text of p[0, n) to out, leaving out carriage returns and
// stopping before a 0x1A byte; out has room for n characters. Returns the
// characters written; `used` receives the bytes taken and `ended` whether a
// 0x1A stopped the copy.
std::size_t copy_text(CpuLevel level, const char* p, std::size_t n, char* out, std::size_t& used, bool& ended) {
  std::size_t i = 0;
  std::size_t o = 0;
  ended = false;
  while (i < n) {
    const std::size_t k = first_cr_or_end(level, p + i, n - i);
    std::memcpy(out + o, p + i, k);
    i += k;
    o += k;
    if (i == n) break;
    if (static_cast<unsigned char>(p[i]) == TEXT_END) {
      ended = true;
      break;
    }
    ++i;  // a carriage return
  }
  used = i;
  return o;
}

}  // namespace

bool write_fd(int fd, const char* data, std::size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    len -= static_cast<std::size_t>(n);
  }
  return true;
}

FileStream::FileStream(int fd, StreamMode mode, bool readable, bool writable, CpuLevel level)
    : fd_(fd), mode_(mode), readable_(readable), writable_(writable), level_(level),
      buf_(new char[BUFFER_SIZE]) {
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  base_ = at < 0 ? 0 : static_cast<long long>(at);
  // A pipe has no place to stand in: read from its start, it is read in
  // order and never sought. Otherwise where the stream stands is not known:
  // it fails from the start rather than read or write in the wrong place.
  const bool unseekable_reader = at < 0 && errno == ESPIPE && readable && !writable;
  if (at < 0 && !unseekable_reader) fail();
}

FileStream::~FileStream() {
  // A writer that cares how its data went closes the stream itself.
  if (fd_ >= 0) close_read();
}

bool FileStream::start_reading() {
  if (fd_ < 0 || !readable_) return false;
  if (state_ == State::Writing && !flush()) return false;
  if (state_ != State::Reading) {
    state_ = State::Reading;
    head_ = tail_ = 0;
    text_limit_known_ = false;
  }
  return true;
}

bool FileStream::fill() {
  base_ += static_cast<long long>(tail_);
  head_ = tail_ = 0;
  text_limit_known_ = false;
  for (;;) {
    ssize_t n = ::read(fd_, buf_.get(), BUFFER_SIZE);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail();
    if (n == 0) return false;
    tail_ = static_cast<std::size_t>(n);
    return true;
  }
}

int FileStream::getc() {
  if (state_ != State::Reading && !start_reading()) return -1;
  for (;;) {
    if (head_ == tail_ && !fill()) return -1;
    unsigned char c = static_cast<unsigned char>(buf_[head_]);
    if (mode_ == StreamMode::Text) {
      if (c == TEXT_END) return -1;  // stays in place: the text ends here
      if (c == '\r') {
        ++head_;
        continue;
      }
    }
    ++head_;
    return c;
  }
}

long FileStream::gets_length(char* out, int n) {
  if (n <= 0) return -1;
  out[0] = '\0';
  if (state_ != State::Reading && !start_reading()) return -1;
  const std::size_t limit = static_cast<std::size_t>(n) - 1;
  std::size_t got = 0;
  // Whether every byte taken is known to be no NUL: the length is then got.
  bool counted = true;
  while (got < limit) {
    if (head_ == tail_ && !fill()) break;
    const char* p = buf_.get() + head_;
    std::size_t take = std::min(tail_ - head_, limit - got);
    if (mode_ == StreamMode::Text) {
      // Most lines end in a line feed, or CR LF, and hold no other carriage
      // return, no end-of-text byte and no NUL: one pass finds the end, one
      // copy takes the line.
      const auto mark = static_cast<std::size_t>(
          find_first_of<'\n', '\r', static_cast<char>(TEXT_END), '\0'>(level_, p, p + take) - p);
      if (mark == take) {
        std::memcpy(out + got, p, take);
        got += take;
        head_ += take;
        continue;
      }
      if (p[mark] == '\n' || (p[mark] == '\r' && mark + 1 < take && p[mark + 1] == '\n')) {
        std::memcpy(out + got, p, mark);
        got += mark;
        out[got++] = '\n';
        head_ += mark + (p[mark] == '\n' ? 1 : 2);
        break;
      }
    }
    counted = false;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', take));
    std::size_t seg = nl != nullptr ? static_cast<std::size_t>(nl - p) + 1 : take;
    if (mode_ == StreamMode::Binary) {
      std::memcpy(out + got, p, seg);
      got += seg;
      head_ += seg;
      if (nl != nullptr) break;
      continue;
    }
    // Most lines hold no end-of-text byte and no carriage return but the one
    // before their line feed: one pass shows it, and one copy takes them.
    const std::size_t special = first_cr_or_end(level_, p, seg);
    if (special == seg || (nl != nullptr && special + 2 == seg && p[special] == '\r')) {
      std::memcpy(out + got, p, special);
      got += special;
      if (special != seg) out[got++] = '\n';
      head_ += seg;
      if (nl != nullptr) break;
      continue;
    }
    const char* end = static_cast<const char*>(std::memchr(p, TEXT_END, seg));
    if (end != nullptr) seg = static_cast<std::size_t>(end - p);
    // Copy the segment, leaving out carriage returns. Raw bytes are never
    // fewer than the characters they give, so the limit holds.
    std::size_t done = 0;
    while (done < seg) {
      const char* cr = static_cast<const char*>(std::memchr(p + done, '\r', seg - done));
      std::size_t k = cr != nullptr ? static_cast<std::size_t>(cr - (p + done)) : seg - done;
      std::memcpy(out + got, p + done, k);
      got += k;
      done += k;
      if (cr != nullptr) ++done;
    }
    head_ += seg;
    if (end != nullptr || nl != nullptr) break;
  }
  out[got] = '\0';
  if (got == 0) return -1;
  return static_cast<long>(counted ? got : std::strlen(out));
}

std::size_t FileStream::read(char* out, std::size_t n) {
  if (state_ != State::Reading && !start_reading()) return 0;
  std::size_t got = 0;
  while (got < n) {
    if (head_ == tail_ && mode_ == StreamMode::Binary && n - got >= BUFFER_SIZE) {
      // A large read goes straight into the caller's buffer.
      base_ += static_cast<long long>(tail_);
      head_ = tail_ = 0;
      text_limit_known_ = false;
      const ssize_t k = ::read(fd_, out + got, n - got);
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) {
        fail();
        break;
      }
      if (k == 0) break;
      base_ += k;
      got += static_cast<std::size_t>(k);
      continue;
    }
    if (head_ == tail_ && !fill()) break;
    const char* p = buf_.get() + head_;
    // Raw bytes are never fewer than the characters they give.
    const std::size_t take = std::min(tail_ - head_, n - got);
    if (mode_ == StreamMode::Binary) {
      std::memcpy(out + got, p, take);
      got += take;
      head_ += take;
      continue;
    }
    std::size_t used = 0;
    bool ended = false;
    got += copy_text(level_, p, take, out + got, used, ended);
    head_ += used;
    if (ended) break;  // stays in place: the text ends here
  }
  return got;
}

long FileStream::skip_lines(std::string_view firsts) {
  if (state_ != State::Reading && !start_reading()) return 0;
  bool stops[256] = {};
  for (const char c : firsts) stops[static_cast<unsigned char>(c)] = true;
  if (mode_ == StreamMode::Text) {
    // A line that gets would read otherwise than its bytes stand.
    stops[static_cast<unsigned char>('\r')] = true;
    stops[TEXT_END] = true;
  }
  long passed = 0;
  for (;;) {
    if (head_ == tail_ && !fill()) return passed;
    const char* const buf = buf_.get();
    if (!text_limit_known_) {
      text_limit_ = tail_;
      if (mode_ == StreamMode::Text) {
        if (const void* end = std::memchr(buf, TEXT_END, tail_))
          text_limit_ = static_cast<std::size_t>(static_cast<const char*>(end) - buf);
      }
      text_limit_known_ = true;
    }
    // Whole lines only, and none with the end of the text in it.
    while (head_ < text_limit_) {
      if (stops[static_cast<unsigned char>(buf[head_])]) return passed;
      const void* feed = std::memchr(buf + head_, '\n', text_limit_ - head_);
      if (feed == nullptr) return passed;
      head_ = static_cast<std::size_t>(static_cast<const char*>(feed) - buf) + 1;
      ++passed;
    }
    if (head_ != tail_) return passed;
  }
}

bool FileStream::fail() {
  if (!error_) errno_ = errno;
  error_ = true;
  return false;
}

std::string FileStream::error_text() const {
  if (!error_) return "";
  return errno_ != 0 ? std::strerror(errno_) : "input/output error";
}

bool FileStream::write_all(const char* data, std::size_t len) {
  if (write_fd(fd_, data, len)) return true;
  return fail();
}

void FileStream::feed_tap() {
  if (tap_ != nullptr && state_ == State::Writing && tapped_ < tail_) tap_->take(buf_.get() + tapped_, tail_ - tapped_);
  tapped_ = tail_;
}

void FileStream::set_tap(WriteTap* tap) {
  feed_tap();
  tap_ = tap;
}

bool FileStream::drain() {
  feed_tap();
  tapped_ = 0;
  if (tail_ == 0) return true;
  bool ok = write_all(buf_.get(), tail_);
  if (ok) {
    base_ += static_cast<long long>(tail_);
  } else {
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at >= 0) base_ = static_cast<long long>(at);
  }
  tail_ = 0;
  return ok;
}

bool FileStream::start_writing() {
  if (fd_ < 0) return false;
  if (!writable_) {
    errno = EBADF;
    return fail();
  }
  if (state_ == State::Reading) {
    // The descriptor stands after the read-ahead; go back to where the
    // reader stopped.
    long long at = base_ + static_cast<long long>(head_);
    if (head_ != tail_ && ::lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) return fail();
    base_ = at;
  }
  if (state_ != State::Writing) {
    state_ = State::Writing;
    head_ = tail_ = tapped_ = 0;
    text_limit_known_ = false;
  }
  return true;
}

bool FileStream::put(const char* data, std::size_t len) {
  while (len > 0) {
    if (tail_ == 0 && len >= BUFFER_SIZE) {
      if (tap_ != nullptr) tap_->take(data, len);
      if (!write_all(data, len)) return false;
      base_ += static_cast<long long>(len);
      return true;
    }
    std::size_t k = std::min(len, BUFFER_SIZE - tail_);
    std::memcpy(buf_.get() + tail_, data, k);
    tail_ += k;
    data += k;
    len -= k;
    if (tail_ == BUFFER_SIZE && !drain()) return false;
  }
  return true;
}

char* FileStream::reserve(std::size_t n) {
  if (mode_ != StreamMode::Binary || error_ || n > BUFFER_SIZE) return nullptr;
  if (state_ != State::Writing && !start_writing()) return nullptr;
  if (BUFFER_SIZE - tail_ < n && !drain()) return nullptr;
  return buf_.get() + tail_;
}

bool FileStream::do_write(const char* data, std::size_t len) {
  if (state_ != State::Writing && !start_writing()) return false;
  if (mode_ == StreamMode::Binary) return put(data, len);
  const char* end = data + len;
  while (data < end) {
    const char* nl = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    if (nl == nullptr) return put(data, static_cast<std::size_t>(end - data));
    if (!put(data, static_cast<std::size_t>(nl - data)) || !put("\r\n", 2)) return false;
    data = nl + 1;
  }
  return true;
}

long long FileStream::tell() {
  if (fd_ < 0) return -1;
  if (state_ == State::Reading) return base_ + static_cast<long long>(head_);
  if (state_ == State::Writing) return base_ + static_cast<long long>(tail_);
  return base_;
}

long long FileStream::size() {
  if (fd_ < 0) return -1;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // Bytes written and not yet gone out count too.
  return std::max(static_cast<long long>(st.st_size), tell());
}

bool FileStream::do_flush() {
  if (fd_ < 0) return false;
  if (state_ != State::Writing) return true;
  bool ok = drain();
  state_ = State::Idle;
  return ok;
}

bool FileStream::do_sync() {
  if (!flush()) return false;
  if (!writable_) return true;
  while (::fsync(fd_) != 0) {
    if (errno == EINTR) continue;
    // A device or pipe cannot be synced, and need not be.
    if (errno == EINVAL || errno == EROFS) return true;
    return fail();
  }
  return true;
}

bool FileStream::do_seek(long long pos) {
  if (fd_ < 0 || pos < 0) return false;
  if (state_ == State::Reading && pos >= base_ && pos <= base_ + static_cast<long long>(tail_)) {
    head_ = static_cast<std::size_t>(pos - base_);
    return true;
  }
  bool ok = flush();
  if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) return fail();
  state_ = State::Idle;
  base_ = pos;
  head_ = tail_ = 0;
  text_limit_known_ = false;
  return ok;
}

bool FileStream::do_truncate(long long pos) {
  if (fd_ < 0 || pos < 0 || !flush()) return false;
  long long at = tell();
  if (::ftruncate(fd_, static_cast<off_t>(pos)) != 0) return fail();
  if (state_ == State::Reading) {
    // The read-ahead may hold bytes that are gone now.
    if (::lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) return fail();
    state_ = State::Idle;
    base_ = at;
    head_ = tail_ = 0;
    text_limit_known_ = false;
  }
  return true;
}

bool FileStream::do_close() {
  if (fd_ < 0) return false;
  bool ok = flush();
  if (::close(fd_) != 0 && errno != EINTR) ok = fail();
  fd_ = -1;
  state_ = State::Idle;
  head_ = tail_ = 0;
  text_limit_known_ = false;
  return ok && !error_;
}

std::unique_ptr<Stream> open_file_stream(const std::string& host_path, Access access, StreamMode mode,
                                         CpuLevel level, Status& why) {
  auto refuse = [&why](const char* reason, int error = 0) -> std::unique_ptr<Stream> {
    why = error == ENOENT ? Status::not_found(reason) : Status::io_error(reason);
    return nullptr;
  };
  why = Status();
  if (host_path.empty()) return refuse("no such place", ENOENT);
  int flags = O_CLOEXEC | O_NONBLOCK;  // no hanging on a named pipe
  switch (access) {
    case Access::Read: flags |= O_RDONLY; break;
    case Access::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
    case Access::Append: flags |= O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW; break;
    case Access::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
  }
  int fd = ::open(host_path.c_str(), flags, 0666);
  if (fd < 0) return refuse(std::strerror(errno), errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    // A file made exclusively is this call's own: it does not stay behind
    // for a step that failed after it was made (a busy flag left so would
    // stop every later run).
    if (access == Access::CreateNew) ::unlink(host_path.c_str());
    return refuse(std::strerror(e), e);
  }
  if (!(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    ::close(fd);
    return refuse("not a plain file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const bool readable = access == Access::Read || access == Access::ReadWrite;
  return std::make_unique<FileStream>(fd, mode, readable, access != Access::Read, level);
}

bool ConsoleStream::do_write(const char* data, std::size_t len) {
  if (!open_) return false;
  if (!write_fd(fd_, data, len)) {
    error_ = true;
    return false;
  }
  written_ += static_cast<long long>(len);
  return true;
}

bool ConsoleStream::do_close() {
  if (!open_) return false;
  open_ = false;
  return !error_;
}

}  // namespace vx::platform
