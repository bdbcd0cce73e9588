#include "support/fault_env.h"

#include <cerrno>
#include <cstring>

#include "platform/archive_format.h"

namespace vx::test {

namespace {

class FaultStream final : public Stream {
 public:
  FaultStream(FaultEnv& env, std::unique_ptr<Stream> inner, std::string name)
      : env_(env), inner_(std::move(inner)), name_(std::move(name)) {}
  ~FaultStream() override {
    if (!env_.dead() && inner_->is_open()) inner_->close();
  }

  int getc() override {
    if (!reading()) return -1;
    return inner_->getc();
  }
  bool gets(char* buf, int n) override {
    if (!reading()) {
      if (n > 0) buf[0] = '\0';
      return false;
    }
    return inner_->gets(buf, n);
  }
  bool write(const char* data, std::size_t len) override {
    if (env_.dead() || failed_) return false;
    if ((writes_++ % 16) == 0 && env_.hit("write " + name_)) return fail();
    // Straight through: a kill leaves on disk what was written before it.
    return inner_->write(data, len) && inner_->flush();
  }
  long long tell() override { return inner_->tell(); }
  bool seek(long long pos) override {
    if (env_.dead() || failed_) return false;
    if (env_.hit("seek " + name_)) return fail();
    return inner_->seek(pos);
  }
  bool truncate(long long pos) override {
    if (env_.dead() || failed_) return false;
    if (env_.hit("truncate " + name_)) return fail();
    return inner_->truncate(pos);
  }
  bool flush() override {
    if (env_.dead() || failed_) return false;
    if (env_.hit("flush " + name_)) return fail();
    return inner_->flush();
  }
  bool sync() override {
    if (env_.dead() || failed_) return false;
    if (env_.hit("sync " + name_)) return fail();
    // What reaches the disk is the same without the wait for it.
    return inner_->flush();
  }
  bool close() override {
    if (env_.dead() || !inner_->is_open()) return false;
    const bool injected = env_.hit("close " + name_);
    const bool ok = inner_->close();
    if (injected) return fail();
    return ok && !failed_;
  }
  bool is_open() const override { return inner_->is_open(); }
  bool error() const override { return failed_ || inner_->error(); }
  std::string error_text() const override {
    return failed_ ? std::strerror(errno_) : inner_->error_text();
  }

 private:
  bool reading() {
    if (env_.dead() || failed_) return false;
    if ((reads_++ % 16) == 0 && env_.hit("read " + name_)) return fail();
    return true;
  }
  bool fail() {
    failed_ = true;
    errno_ = env_.error();
    return false;
  }

  FaultEnv& env_;
  std::unique_ptr<Stream> inner_;
  std::string name_;
  long reads_ = 0;
  long writes_ = 0;
  bool failed_ = false;
  int errno_ = 0;
};

}  // namespace

bool FaultEnv::hit(const std::string& what) {
  if (killed_) return true;
  ++count_;
  injected_last_ = false;
  if (mode_ == Mode::Count || count_ != at_) return false;
  fired_ = true;
  fired_on_ = what;
  if (mode_ == Mode::Kill) killed_ = true;  // from here on nothing reaches the disk
  injected_last_ = true;
  errno = error_;
  return true;
}

std::string FaultEnv::last_error() {
  return injected_last_ ? std::strerror(error_) : EnvWrapper::last_error();
}

bool FaultEnv::remove_file(const std::string& path) {
  if (killed_) return false;  // the unwinding after a kill changes nothing
  return !hit("remove " + path) && EnvWrapper::remove_file(path);
}

bool FaultEnv::rename_file(const std::string& from, const std::string& to) {
  if (killed_) return false;
  return !hit("rename " + from) && EnvWrapper::rename_file(from, to);
}

bool FaultEnv::replace_file(const std::string& from, const std::string& to) {
  if (killed_) return false;
  return !hit("replace " + to) && EnvWrapper::replace_file(from, to);
}

long long FaultEnv::file_size(const std::string& path) {
  if (killed_) return -1;
  return hit("size " + path) ? -1 : EnvWrapper::file_size(path);
}

bool FaultEnv::file_status(const std::string& path, FileStatus& st) {
  if (killed_) {
    st = FileStatus{};
    return false;
  }
  if (hit("status " + path)) {
    st = FileStatus{};
    return false;
  }
  return EnvWrapper::file_status(path, st);
}

std::unique_ptr<Stream> FaultEnv::open(const std::string& path, Access access, StreamMode mode) {
  if (killed_) return nullptr;
  if (hit("open " + path)) return nullptr;
  std::unique_ptr<Stream> s = EnvWrapper::open(path, access, mode);
  if (!s) return nullptr;
  return std::make_unique<FaultStream>(*this, std::move(s), path);
}

std::unique_ptr<FileLock> FaultEnv::lock_file(const std::string& path, bool wait, std::string* why) {
  if (killed_) return nullptr;
  if (hit("lock " + path)) {
    if (why != nullptr) *why = std::strerror(error_);
    return nullptr;
  }
  return EnvWrapper::lock_file(path, wait, why);
}

std::vector<std::string> FaultEnv::find_files(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  list_files(dir, pattern, names);
  return names;
}

bool FaultEnv::list_files(const std::string& dir, const std::string& pattern,
                          std::vector<std::string>& names) {
  names.clear();
  if (killed_) return false;
  if (hit("scan " + dir + " " + pattern)) return false;
  return EnvWrapper::list_files(dir, pattern, names);
}

int FaultEnv::run_program(const std::string& program, const std::vector<std::string>& args) {
  if (killed_) return 1;
  if (hit("run " + program + (args.empty() ? "" : " " + args[0]))) return 1;
  return EnvWrapper::run_program(program, args);
}

EntryType FaultEnv::entry_type(const std::string& path) {
  // A failed look at an entry is taken for no entry, as the host's is.
  if (killed_ || hit("type " + path)) return EntryType::None;
  return EnvWrapper::entry_type(path);
}

bool FaultEnv::make_directory(const std::string& path) {
  if (killed_ || hit("mkdir " + path)) return false;
  return EnvWrapper::make_directory(path);
}

bool FaultEnv::make_directory_named(const std::string& path) {
  if (killed_ || hit("mkdir " + path)) return false;
  return EnvWrapper::make_directory_named(path);
}

Status FaultEnv::read_head(const std::string& path, std::size_t n, std::string& head) {
  head.clear();
  if (killed_ || hit("head " + path)) return Status::io_error(std::strerror(error_));
  return EnvWrapper::read_head(path, n, head);
}

UnpackResult FaultEnv::unpack_archive(const ArchiveFormat& format, const std::string& archive,
                                      const std::string& dir, const std::string& pattern) {
  // An unpacking stopped by a fault of this host says so, as the host's
  // formats do.
  if (killed_ || hit("unpack " + archive)) return UnpackResult::host_fault(std::strerror(error_));
  return EnvWrapper::unpack_archive(format, archive, dir, pattern);
}

Status FaultEnv::pack_archive(const ArchiveFormat& format, const std::string& archive,
                              const std::vector<std::string>& files, const PackRequest& how) {
  if (killed_ || hit("pack " + archive)) return Status::io_error(std::strerror(error_));
  return EnvWrapper::pack_archive(format, archive, files, how);
}

Status FaultEnv::clear_unpack_scratch(const std::string& dir) {
  if (killed_ || hit("clear scratch " + dir)) return Status::io_error(std::strerror(error_));
  return EnvWrapper::clear_unpack_scratch(dir);
}

bool FaultEnv::change_dir(const std::string& path) {
  if (killed_ || hit("chdir " + path)) return false;
  return EnvWrapper::change_dir(path);
}

}  // namespace vx::test
