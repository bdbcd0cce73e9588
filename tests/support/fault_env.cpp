/*
 * Decides for each file operation of a run whether it reaches the real environment. A call first
 * describes itself to refuse(), which numbers it, tries the rules and logs it; when refused, the
 * call returns its failure value with the reason from injected(), otherwise it is handed to
 * target_. Streams that open() returns are wrapped in FaultStream, which asks the same refuse(),
 * so file calls and stream calls share one numbering, one log and one killed state. Because a
 * wrapped stream holds a reference to its FaultEnv, the environment must outlive the streams it
 * opened.
 */
#include "support/fault_env.h"

#include <cctype>
#include <cstring>
#include <iterator>

#include "platform/archive_format.h"

namespace vx::test {

namespace {

// A stream that asks its FaultEnv before it touches inner_. One refused call sets failed_, which
// nothing clears: later reads, writes, seeks and flushes then fail without being counted.
class FaultStream final : public Stream {
 public:
  FaultStream(FaultEnv& env, std::unique_ptr<Stream> inner, std::string name)
      : env_(env), inner_(std::move(inner)), name_(std::move(name)) {}
  ~FaultStream() override {
    // Bypasses refuse(), so a stream dropped without a close leaves no close in the log and no
    // rule can fail it.
    if (!env_.dead() && inner_->is_open()) inner_->close_read();
  }

  int getc() override {
    if (!reading()) return -1;
    return inner_->getc();
  }
  bool gets(char* buf, int n) override {
    if (!reading()) {
      // Leaves an empty string, so a caller that ignores the result does not see the previous line
      // again.
      if (n > 0) buf[0] = '\0';
      return false;
    }
    return inner_->gets(buf, n);
  }
  std::size_t read(char* buf, std::size_t n) override {
    if (!reading()) return 0;
    return inner_->read(buf, n);
  }
  bool do_write(const char* data, std::size_t len) override {
    if (env_.dead() || failed_) return false;
    // The old value of writes_ is tested, so calls 1, 17, 33 and so on are counted and can match a
    // rule. The calls between them still stop at the check above once the environment is dead or
    // this stream has failed.
    if ((writes_++ % 16) == 0 && env_.refuse({FaultOp::Write, name_})) return fail();
    // Straight through: a kill leaves on disk what was written before it.
    return inner_->write(data, len) && inner_->flush();
  }
  long long tell() override { return inner_->tell(); }
  bool do_seek(long long pos) override { return pass(FaultOp::Seek) && inner_->seek(pos); }
  bool do_truncate(long long pos) override { return pass(FaultOp::Truncate) && inner_->truncate(pos); }
  bool do_flush() override { return pass(FaultOp::Flush) && inner_->flush(); }
  // What reaches the disk is the same without the wait for it.
  bool do_sync() override { return pass(FaultOp::Sync) && inner_->flush(); }
  // A refused close still closes inner_, so the file does not stay open behind the reported
  // failure. An earlier failure on the stream also makes the close report false, even when closing
  // itself worked.
  bool do_close() override {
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
    // fail() returns false, so the right side of the || marks the stream as failed and the result
    // is still a refusal.
    return !env_.refuse({op, name_}) || fail();
  }
  bool reading() {
    if (env_.dead() || failed_) return false;
    // Sampled as in do_write(): getc(), gets() and read() share one counter, so a file read by
    // characters adds one log entry for 16 calls.
    if ((reads_++ % 16) == 0 && env_.refuse({FaultOp::Read, name_})) return fail();
    return true;
  }
  bool fail() {
    failed_ = true;
    // Copied, because a later failure elsewhere may change the environment's error while this
    // stream must keep its own reason.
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

// Compares from the tail, ignoring case: "C:\OUT\NODELIST.077" ends with "nodelist.077". The casts
// keep bytes above 127 from reaching toupper() as negative values, which is undefined.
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
      "sync dir", "clear scratch", "head", "unpack", "pack", "read", "write", "seek", "truncate", "flush", "sync", "close"};
  // Checks the number of names, not their order: an operation added to FaultOp needs its name at
  // the same position here.
  static_assert(std::size(kNames) == static_cast<std::size_t>(FaultOp::Close) + 1);
  return kNames[static_cast<int>(op)] + (" " + path) + (other.empty() ? "" : " " + other);
}

FaultPredicate fault_on(FaultOp op, std::string path_end) {
  return [op, end = std::move(path_end)](const FaultOperation& o) {
    return o.op == op && fault_path_ends_with(o.path, end);
  };
}

// Passed means that no rule stopped the operation; whether target_ then succeeded is not recorded.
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

// The one place where an operation is judged. Each call adds one log entry, and the first matching
// rule decides, so a later rule for the same operation has no effect.
bool FaultEnv::refuse(FaultOperation op) {
  if (killed_) {
    // Returns before the numbering and the hook: a dropped operation keeps number 0, and
    // operations() stands at the kill's number.
    op.outcome = FaultOutcome::Dropped;
    log_.push_back(std::move(op));
    errno = error_;
    return true;
  }
  // Numbered before the rules are tried, because fail_at() and kill_at() compare this number. The
  // hook runs in between, so a rule it adds already applies to this operation.
  op.number = ++count_;
  if (operation_hook_) operation_hook_(op);
  for (const Rule& rule : rules_) {
    if (!rule.when(op)) continue;
    error_ = rule.error;
    killed_ = rule.kill;  // from here on nothing reaches the disk
    if (fired_on_.empty()) fired_on_ = op.text();
    op.outcome = FaultOutcome::Failed;
    log_.push_back(std::move(op));
    // Set last, since building the text and growing the log may change errno.
    errno = error_;
    return true;
  }
  log_.push_back(std::move(op));
  return false;
}

// Describes the latest failure, so it has meaning only after refuse() has returned true.
Status FaultEnv::injected() const { return Status::io_error(std::strerror(error_)); }

void FaultEnv::tell(Status& why) const {
  why = injected();
}

Status FaultEnv::change_dir(const std::string& path) {
  if (refuse({FaultOp::ChangeDir, path})) return injected();
  return target_->change_dir(path);
}

EntryType FaultEnv::entry_type(const std::string& path) {
  // A failed look at an entry is taken for no entry, as the host's is.
  return refuse({FaultOp::Type, path}) ? EntryType::None : target_->entry_type(path);
}

long long FaultEnv::file_size(const std::string& path, Status& why) {
  if (refuse({FaultOp::Size, path})) {
    tell(why);
    return -1;
  }
  return target_->file_size(path, why);
}

Status FaultEnv::remove_file(const std::string& path) {
  if (refuse({FaultOp::Remove, path})) return injected();
  return target_->remove_file(path);
}

Status FaultEnv::rename_file(const std::string& from, const std::string& to) {
  if (refuse({FaultOp::Rename, from, to})) return injected();
  return target_->rename_file(from, to);
}

Status FaultEnv::replace_file(const std::string& from, const std::string& to) {
  if (refuse({FaultOp::Replace, from, to})) return injected();
  return target_->replace_file(from, to);
}

Status FaultEnv::sync_directory(const std::string& path) {
  if (refuse({FaultOp::SyncDir, path})) return injected();
  return target_->sync_directory(path);
}

// Counted as Status like file_status(), so a rule on that kind hits both calls.
Status FaultEnv::give_usual_mode(const std::string& path) {
  if (refuse({FaultOp::Status, path})) return injected();
  return target_->give_usual_mode(path);
}

Status FaultEnv::file_status(const std::string& path, FileStatus& st) {
  // Cleared before the decision, so a refused call leaves no values of an earlier file.
  st = FileStatus{};
  if (refuse({FaultOp::Status, path})) return injected();
  return target_->file_status(path, st);
}

std::unique_ptr<Stream> FaultEnv::open(const std::string& path, Access access, StreamMode mode, Status& why) {
  if (refuse({FaultOp::Open, path, "", access})) {
    tell(why);
    return nullptr;
  }
  std::unique_ptr<Stream> s = target_->open(path, access, mode, why);
  // An open that target_ itself fails stays in the log as passed, with the reason target_ gave in
  // why.
  if (!s) return nullptr;
  return std::make_unique<FaultStream>(*this, std::move(s), path);
}

std::unique_ptr<FileLock> FaultEnv::lock_file(const std::string& path, bool wait, Status& why) {
  if (!refuse({FaultOp::Lock, path})) return target_->lock_file(path, wait, why);
  tell(why);
  return nullptr;
}

std::vector<std::string> FaultEnv::find_files(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  // Goes through list_files(), so the scan is decided and counted once.
  list_files(dir, pattern, names).ignore();  // a failed scan lists nothing
  return names;
}

Status FaultEnv::list_files(const std::string& dir, const std::string& pattern, std::vector<std::string>& names) {
  names.clear();
  if (refuse({FaultOp::Scan, dir, pattern})) return injected();
  return target_->list_files(dir, pattern, names);
}

int FaultEnv::run_program(const std::string& program, const std::vector<std::string>& args) {
  // Only the first argument is logged, so a rule cannot tell apart two runs that differ in later
  // ones. A refused program is not started and yields 1.
  if (!refuse({FaultOp::Run, program, args.empty() ? "" : args[0]})) return target_->run_program(program, args);
  return 1;
}

Status FaultEnv::make_directory(const std::string& path) {
  if (refuse({FaultOp::MakeDir, path})) return injected();
  return target_->make_directory(path);
}

Status FaultEnv::make_directory_named(const std::string& path) {
  if (refuse({FaultOp::MakeDir, path})) return injected();
  return target_->make_directory_named(path);
}

void FaultEnv::pause(int milliseconds) {
  // Counted before the hook runs, so a hook that tests pauses() == 2 acts during the second pause.
  ++pauses_;
  paused_ms_ += milliseconds;
  if (pause_hook_) pause_hook_(milliseconds);
}

Status FaultEnv::read_head(const std::string& path, std::size_t n, std::string& head) {
  head.clear();
  if (refuse({FaultOp::Head, path})) return injected();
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
  if (refuse({FaultOp::Pack, archive})) return injected();
  return target_->pack_archive(format, archive, files, how);
}

Status FaultEnv::clear_unpack_scratch(const std::string& dir, std::vector<std::string>* finished) {
  if (refuse({FaultOp::ClearScratch, dir})) return injected();
  return target_->clear_unpack_scratch(dir, finished);
}

// Not counted; dead after a kill all the same.
std::string FaultEnv::make_scratch_directory(Status& why) {
  if (!killed_) return target_->make_scratch_directory(why);
  tell(why);
  return {};
}

Status FaultEnv::remove_scratch_directory(const std::string& path) {
  // Looks at killed_ instead of calling refuse(), so scratch directories take no number and do not
  // shift the operations that fail_at() and kill_at() aim at.
  if (killed_) return injected();
  return target_->remove_scratch_directory(path);
}

}  // namespace vx::test
