#include "support/fault_env.h"

#include <cctype>
#include <cstring>
#include <iterator>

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
    if ((writes_++ % 16) == 0 && env_.refuse({FaultOp::Write, name_})) return fail();
    // Straight through: a kill leaves on disk what was written before it.
    return inner_->write(data, len) && inner_->flush();
  }
  long long tell() override { return inner_->tell(); }
  bool seek(long long pos) override { return pass(FaultOp::Seek) && inner_->seek(pos); }
  bool truncate(long long pos) override { return pass(FaultOp::Truncate) && inner_->truncate(pos); }
  bool flush() override { return pass(FaultOp::Flush) && inner_->flush(); }
  // What reaches the disk is the same without the wait for it.
  bool sync() override { return pass(FaultOp::Sync) && inner_->flush(); }
  bool close() override {
    if (env_.dead() || !inner_->is_open()) return false;
    const bool injected = env_.refuse({FaultOp::Close, name_});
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
  // Whether a call that is counted every time may go on.
  bool pass(FaultOp op) {
    if (env_.dead() || failed_) return false;
    return !env_.refuse({op, name_}) || fail();
  }
  bool reading() {
    if (env_.dead() || failed_) return false;
    if ((reads_++ % 16) == 0 && env_.refuse({FaultOp::Read, name_})) return fail();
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

bool fault_path_ends_with(const std::string& path, const std::string& end) {
  if (path.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(path[path.size() - end.size() + i])) !=
        std::toupper(static_cast<unsigned char>(end[i])))
      return false;
  }
  return true;
}

}  // namespace

std::string FaultOperation::text() const {
  static constexpr const char* kNames[] = {
      "open", "remove", "rename", "replace", "size", "status", "type", "lock", "scan", "run", "mkdir", "chdir",
      "clear scratch", "head", "unpack", "pack", "read", "write", "seek", "truncate", "flush", "sync", "close"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(FaultOp::Close) + 1);
  return kNames[static_cast<int>(op)] + (" " + path) + (other.empty() ? "" : " " + other);
}

FaultPredicate fault_on(FaultOp op, std::string path_end) {
  return [op, end = std::move(path_end)](const FaultOperation& o) {
    return o.op == op && fault_path_ends_with(o.path, end);
  };
}

std::vector<FaultOperation> FaultEnv::passed(const FaultPredicate& when) const {
  std::vector<FaultOperation> found;
  for (const FaultOperation& o : log_) {
    if (o.outcome == FaultOutcome::Passed && when(o)) found.push_back(o);
  }
  return found;
}

long FaultEnv::count(const FaultPredicate& when) const {
  long n = 0;
  for (const FaultOperation& o : log_) n += when(o) ? 1 : 0;
  return n;
}

bool FaultEnv::refuse(FaultOperation op) {
  if (killed_) {
    op.outcome = FaultOutcome::Dropped;
    log_.push_back(std::move(op));
    errno = error_;
    return true;
  }
  op.number = ++count_;
  injected_last_ = false;
  if (operation_hook_) operation_hook_(op);
  for (const Rule& rule : rules_) {
    if (!rule.when(op)) continue;
    error_ = rule.error;
    killed_ = rule.kill;  // from here on nothing reaches the disk
    injected_last_ = true;
    if (fired_on_.empty()) fired_on_ = op.text();
    op.outcome = FaultOutcome::Failed;
    log_.push_back(std::move(op));
    errno = error_;
    return true;
  }
  log_.push_back(std::move(op));
  return false;
}

void FaultEnv::tell(std::string* why) const {
  if (why != nullptr) *why = std::strerror(error_);
}

std::string FaultEnv::last_error() {
  return injected_last_ ? std::strerror(error_) : target_->last_error();
}

bool FaultEnv::change_dir(const std::string& path) {
  return !refuse({FaultOp::ChangeDir, path}) && target_->change_dir(path);
}

EntryType FaultEnv::entry_type(const std::string& path) {
  // A failed look at an entry is taken for no entry, as the host's is.
  return refuse({FaultOp::Type, path}) ? EntryType::None : target_->entry_type(path);
}

long long FaultEnv::file_size(const std::string& path) {
  return refuse({FaultOp::Size, path}) ? -1 : target_->file_size(path);
}

bool FaultEnv::remove_file(const std::string& path) {
  return !refuse({FaultOp::Remove, path}) && target_->remove_file(path);
}

bool FaultEnv::rename_file(const std::string& from, const std::string& to) {
  return !refuse({FaultOp::Rename, from, to}) && target_->rename_file(from, to);
}

bool FaultEnv::replace_file(const std::string& from, const std::string& to) {
  return !refuse({FaultOp::Replace, from, to}) && target_->replace_file(from, to);
}

bool FaultEnv::file_status(const std::string& path, FileStatus& st) {
  st = FileStatus{};
  return !refuse({FaultOp::Status, path}) && target_->file_status(path, st);
}

std::unique_ptr<Stream> FaultEnv::open(const std::string& path, Access access, StreamMode mode) {
  if (refuse({FaultOp::Open, path, "", access})) return nullptr;
  std::unique_ptr<Stream> s = target_->open(path, access, mode);
  if (!s) return nullptr;
  return std::make_unique<FaultStream>(*this, std::move(s), path);
}

std::unique_ptr<FileLock> FaultEnv::lock_file(const std::string& path, bool wait, std::string* why) {
  if (!refuse({FaultOp::Lock, path})) return target_->lock_file(path, wait, why);
  tell(why);
  return nullptr;
}

std::vector<std::string> FaultEnv::find_files(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  (void)list_files(dir, pattern, names);  // a failed scan lists nothing
  return names;
}

bool FaultEnv::list_files(const std::string& dir, const std::string& pattern, std::vector<std::string>& names) {
  names.clear();
  return !refuse({FaultOp::Scan, dir, pattern}) && target_->list_files(dir, pattern, names);
}

int FaultEnv::run_program(const std::string& program, const std::vector<std::string>& args) {
  if (!refuse({FaultOp::Run, program, args.empty() ? "" : args[0]})) return target_->run_program(program, args);
  return 1;
}

bool FaultEnv::make_directory(const std::string& path) {
  return !refuse({FaultOp::MakeDir, path}) && target_->make_directory(path);
}

bool FaultEnv::make_directory_named(const std::string& path) {
  return !refuse({FaultOp::MakeDir, path}) && target_->make_directory_named(path);
}

void FaultEnv::pause(int milliseconds) {
  ++pauses_;
  paused_ms_ += milliseconds;
  if (pause_hook_) pause_hook_(milliseconds);
}

Status FaultEnv::read_head(const std::string& path, std::size_t n, std::string& head) {
  head.clear();
  if (refuse({FaultOp::Head, path})) return Status::io_error(std::strerror(error_));
  return target_->read_head(path, n, head);
}

UnpackResult FaultEnv::unpack_archive(const ArchiveFormat& format, const std::string& archive,
                                      const std::string& dir, const std::string& pattern) {
  // An unpacking stopped by a fault of this host says so, as the host's
  // formats do.
  if (refuse({FaultOp::Unpack, archive, dir})) return UnpackResult::host_fault(std::strerror(error_));
  return target_->unpack_archive(format, archive, dir, pattern);
}

Status FaultEnv::pack_archive(const ArchiveFormat& format, const std::string& archive,
                              const std::vector<std::string>& files, const PackRequest& how) {
  if (refuse({FaultOp::Pack, archive})) return Status::io_error(std::strerror(error_));
  return target_->pack_archive(format, archive, files, how);
}

Status FaultEnv::clear_unpack_scratch(const std::string& dir) {
  if (refuse({FaultOp::ClearScratch, dir})) return Status::io_error(std::strerror(error_));
  return target_->clear_unpack_scratch(dir);
}

// Not counted; dead after a kill all the same.
std::string FaultEnv::make_scratch_directory(std::string* why) {
  if (!killed_) return target_->make_scratch_directory(why);
  tell(why);
  return {};
}

bool FaultEnv::remove_scratch_directory(const std::string& path) {
  return !killed_ && target_->remove_scratch_directory(path);
}

}  // namespace vx::test
