#include "support/fault_env.h"

#include <cerrno>
#include <cstring>

#include "platform/archiver.h"

namespace vx::test {

namespace {

class FaultStream final : public Stream {
 public:
  FaultStream(FaultEnv& env, std::unique_ptr<Stream> inner, std::string name)
      : env_(env), inner_(std::move(inner)), name_(std::move(name)) {}
  ~FaultStream() override {
    if (!env_.dead() && inner_->is_open()) inner_->close_read();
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
  bool do_write(const char* data, std::size_t len) override {
    if (env_.dead() || failed_) return false;
    if ((writes_++ % 16) == 0 && env_.hit("write " + name_)) return fail();
    // Straight through: a kill leaves on disk what was written before it.
    return inner_->write(data, len) && inner_->flush();
  }
  long long tell() override { return inner_->tell(); }
  bool do_seek(long long pos) override {
    if (env_.dead() || failed_) return false;
    if (env_.hit("seek " + name_)) return fail();
    return inner_->seek(pos);
  }
  bool do_truncate(long long pos) override {
    if (env_.dead() || failed_) return false;
    if (env_.hit("truncate " + name_)) return fail();
    return inner_->truncate(pos);
  }
  bool do_flush() override {
    if (env_.dead() || failed_) return false;
    if (env_.hit("flush " + name_)) return fail();
    return inner_->flush();
  }
  bool do_sync() override {
    if (env_.dead() || failed_) return false;
    if (env_.hit("sync " + name_)) return fail();
    // What reaches the disk is the same without the wait for it.
    return inner_->flush();
  }
  bool do_close() override {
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

Status FaultEnv::remove_file(const std::string& path) {
  if (killed_) return injected();  // the unwinding after a kill changes nothing
  if (hit("remove " + path)) return injected();
  return EnvWrapper::remove_file(path);
}

Status FaultEnv::rename_file(const std::string& from, const std::string& to) {
  if (killed_ || hit("rename " + from)) return injected();
  return EnvWrapper::rename_file(from, to);
}

Status FaultEnv::replace_file(const std::string& from, const std::string& to) {
  if (killed_ || hit("replace " + to)) return injected();
  return EnvWrapper::replace_file(from, to);
}

long long FaultEnv::file_size(const std::string& path, Status* why) {
  if (killed_ || hit("size " + path)) {
    if (why != nullptr) *why = injected();
    return -1;
  }
  return EnvWrapper::file_size(path, why);
}

Status FaultEnv::file_status(const std::string& path, FileStatus& st) {
  if (killed_ || hit("status " + path)) {
    st = FileStatus{};
    return injected();
  }
  return EnvWrapper::file_status(path, st);
}

std::unique_ptr<Stream> FaultEnv::open(const std::string& path, Access access, StreamMode mode, Status* why) {
  if (killed_ || hit("open " + path)) {
    if (why != nullptr) *why = injected();
    return nullptr;
  }
  std::unique_ptr<Stream> s = EnvWrapper::open(path, access, mode, why);
  if (!s) return nullptr;
  return std::make_unique<FaultStream>(*this, std::move(s), path);
}

std::unique_ptr<FileLock> FaultEnv::lock_file(const std::string& path, bool wait, Status* why) {
  if (killed_) return nullptr;
  if (hit("lock " + path)) {
    if (why != nullptr) *why = injected();
    return nullptr;
  }
  return EnvWrapper::lock_file(path, wait, why);
}

std::vector<std::string> FaultEnv::find_files(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  list_files(dir, pattern, names).ignore();  // a failed scan lists nothing
  return names;
}

Status FaultEnv::list_files(const std::string& dir, const std::string& pattern,
                            std::vector<std::string>& names) {
  names.clear();
  if (killed_ || hit("scan " + dir + " " + pattern)) return injected();
  return EnvWrapper::list_files(dir, pattern, names);
}

int FaultEnv::run_program(const std::string& program, const std::vector<std::string>& args) {
  // An unpacking stopped by a fault of this host says so, as the archiver
  // layer of the host does; any other program just fails.
  const bool unpacking = program == "ARC" && !args.empty() && args[0] == "EW";
  const int failed = unpacking ? UNPACK_LOCAL_FAULT : 1;
  if (killed_) return failed;
  if (hit("run " + program + (args.empty() ? "" : " " + args[0]))) return failed;
  return EnvWrapper::run_program(program, args);
}

EntryType FaultEnv::entry_type(const std::string& path) {
  // A failed look at an entry is taken for no entry, as the host's is.
  if (killed_ || hit("type " + path)) return EntryType::None;
  return EnvWrapper::entry_type(path);
}

Status FaultEnv::make_directory(const std::string& path) {
  if (killed_ || hit("mkdir " + path)) return injected();
  return EnvWrapper::make_directory(path);
}

Status FaultEnv::make_directory_named(const std::string& path) {
  if (killed_ || hit("mkdir " + path)) return injected();
  return EnvWrapper::make_directory_named(path);
}

bool FaultEnv::is_zip_archive(const std::string& path, std::string* host_fault) {
  if (killed_ || hit("zip? " + path)) {
    if (host_fault != nullptr) *host_fault = std::strerror(error_);
    return false;
  }
  return EnvWrapper::is_zip_archive(path, host_fault);
}

bool FaultEnv::unpack_zip(const std::string& archive, const std::string& dir, const std::string& pattern,
                          std::string* why, std::string* host_fault) {
  if (killed_ || hit("unzip " + archive)) {
    if (why != nullptr) *why = "It cannot be unpacked here.";
    if (host_fault != nullptr) *host_fault = std::strerror(error_);
    return false;
  }
  return EnvWrapper::unpack_zip(archive, dir, pattern, why, host_fault);
}

bool FaultEnv::pack_zip(const std::string& archive, const std::vector<std::string>& files, bool move,
                        std::string* why) {
  if (killed_ || hit("zip " + archive)) {
    if (why != nullptr) *why = std::strerror(error_);
    return false;
  }
  return EnvWrapper::pack_zip(archive, files, move, why);
}

bool FaultEnv::clear_unpack_scratch(const std::string& dir) {
  if (killed_ || hit("clear scratch " + dir)) return false;
  return EnvWrapper::clear_unpack_scratch(dir);
}

Status FaultEnv::change_dir(const std::string& path) {
  if (killed_ || hit("chdir " + path)) return injected();
  return EnvWrapper::change_dir(path);
}

}  // namespace vx::test
