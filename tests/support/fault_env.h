// An environment that makes file operations go wrong, for the tests that
// prove a run loses nothing and never reports success after a failure.
//
// Every file operation through it is counted and logged: open, remove,
// rename, replace, directory scan, entry type, file size and status, lock,
// making a directory, changing it, syncing it, clearing the unpacking scratch, the
// programs it runs, reading a file's first bytes, unpacking and packing
// archives, and on the streams it opens
// the first read, every 16th read, the first write, every 16th write, every
// seek, flush, sync, truncate and close. An operation that a rule matches
// either fails with the rule's errno (the operation does nothing; a stream
// that failed stays failed, as a real one does; a failing unpacking reports
// the fault of this host the way the host's formats do), or, as a kill would, stops the process's
// effects: that operation and every later one fails without touching the
// disk, from destructors too (streams it opened drop every write, and write
// their data straight through before), so that what stands on disk is what
// a killed process would have left. The run goes on to its end in this
// state; its status and console mean nothing then.
//
// Pauses take no time: they are counted and handed to a hook, for a test
// that lets another party (a mailer giving up its busy flag) act at a
// chosen pause.
//
// It derives from Env itself, so that each call is decided here (counted
// through refuse(), or handed on when it touches no file): a call that Env
// gains does not compile here until it is decided (a pure one), or works
// through the calls below (one with a default).
#pragma once

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/stream.h"

namespace vx::test {

enum class FaultOp {
  Open, Remove, Rename, Replace, Size, Status, Type, Lock, Scan, Run, MakeDir, ChangeDir, SyncDir, ClearScratch,
  Head, Unpack, Pack,                                // first bytes of a file, archives
  Read, Write, Seek, Truncate, Flush, Sync, Close,  // on a stream it opened
};

// What became of an operation.
enum class FaultOutcome { Passed, Failed, Dropped /* after the kill: not counted, no effect */ };

struct FaultOperation {
  FaultOperation(FaultOp kind, std::string on, std::string second = {}, Access mode = Access::Read)
      : op(kind), path(std::move(on)), other(std::move(second)), access(mode) {}

  FaultOp op;
  std::string path;   // the file, directory, archive or program
  std::string other;  // a rename's target, a scan's pattern, a program's first argument
  Access access = Access::Read;  // of an open
  long number = 0;    // its place among the counted operations, from 1
  FaultOutcome outcome = FaultOutcome::Passed;

  std::string text() const;  // "rename C:\UP\X.$$$ C:\UP\X.077"
};

using FaultPredicate = std::function<bool(const FaultOperation&)>;

// Operations of the given kind on a path that ends in path_end (letter case
// ignored; "" matches every path).
FaultPredicate fault_on(FaultOp op, std::string path_end = "");

class FaultEnv final : public Env {
 public:
  explicit FaultEnv(std::unique_ptr<Env> target) : target_(std::move(target)) {}

  // Every operation that when matches fails with error, as long as the
  // rule stands; rules are tried in the order they were given.
  void fail_matching(FaultPredicate when, int error = EIO) { rules_.push_back({std::move(when), error, false}); }
  void fail_at(long n, int error) { fail_matching(nth(n), error); }
  // The first operation that when matches is the kill: it fails with error
  // and nothing after it reaches the disk.
  void kill_matching(FaultPredicate when, int error = EIO) { rules_.push_back({std::move(when), error, true}); }
  void kill_at(long n, int error = EIO) { kill_matching(nth(n), error); }
  void clear_rules() { rules_.clear(); }
  void on_pause(std::function<void(int milliseconds)> hook) { pause_hook_ = std::move(hook); }
  // Called with every counted operation before it is done (or refused), for
  // a test that looks at the disk at that moment.
  void on_operation(std::function<void(const FaultOperation&)> hook) { operation_hook_ = std::move(hook); }

  const std::vector<FaultOperation>& log() const { return log_; }
  // The operations of the log that passed and match when.
  std::vector<FaultOperation> passed(const FaultPredicate& when) const;
  // How many operations of the log match when, whatever became of them.
  long count(const FaultPredicate& when) const;
  long operations() const { return count_; }
  bool fired() const { return !fired_on_.empty(); }
  bool killed() const { return killed_; }
  const std::string& fired_on() const { return fired_on_; }  // the first operation a rule failed
  int pauses() const { return pauses_; }
  long paused_ms() const { return paused_ms_; }

  // Counts and logs the operation; true when it is to fail (errno set, the
  // reason in injected()), which after the kill every operation is.
  bool refuse(FaultOperation op);
  bool dead() const { return killed_; }
  int error() const { return error_; }
  // The failure of an operation that failed or was killed.
  Status injected() const;

  char current_drive() const override { return target_->current_drive(); }
  Status set_current_drive(char letter) override { return target_->set_current_drive(letter); }
  Status current_dir(std::string& out) const override { return target_->current_dir(out); }
  Status change_dir(const std::string& path) override;
  EntryType entry_type(const std::string& path) override;
  long long file_size(const std::string& path, Status& why) override;
  Status remove_file(const std::string& path) override;
  Status rename_file(const std::string& from, const std::string& to) override;
  Status replace_file(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string& path) override;
  Status file_status(const std::string& path, FileStatus& st) override;
  Status give_usual_mode(const std::string& path) override;
  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode,
                               Status& why) override;
  std::unique_ptr<FileLock> lock_file(const std::string& path, bool wait, Status& why) override;
  std::vector<std::string> find_files(const std::string& dir, const std::string& pattern) override;
  Status list_files(const std::string& dir, const std::string& pattern,
                    std::vector<std::string>& names) override;
  std::time_t now() override { return target_->now(); }
  long process_id() override { return target_->process_id(); }
  bool process_running(long pid) override { return target_->process_running(pid); }
  LocalTime local_time(std::time_t t) override { return target_->local_time(t); }
  LocalTime utc_time(std::time_t t) override { return target_->utc_time(t); }
  int run_program(const std::string& program, const std::vector<std::string>& args) override;
  Status make_directory(const std::string& path) override;
  Status make_directory_named(const std::string& path) override;
  void pause(int milliseconds) override;
  const ArchiveFormats& archive_formats() override { return target_->archive_formats(); }
  Status read_head(const std::string& path, std::size_t n, std::string& head) override;
  UnpackResult unpack_archive(const ArchiveFormat& format, const std::string& archive, const std::string& dir,
                              const std::string& pattern) override;
  Status pack_archive(const ArchiveFormat& format, const std::string& archive, const std::vector<std::string>& files,
                      const PackRequest& how) override;
  Status clear_unpack_scratch(const std::string& dir, std::vector<std::string>* finished = nullptr) override;
  std::unique_ptr<Stream> open_stdin(Status& why) override { return target_->open_stdin(why); }
  std::string make_scratch_directory(Status& why) override;
  Status remove_scratch_directory(const std::string& path) override;
  void set_lower_case_names(bool lower) override { target_->set_lower_case_names(lower); }
  Stream& out() override { return target_->out(); }
  Stream& err() override { return target_->err(); }
  std::string host_path(const std::string& path) override { return target_->host_path(path); }
  std::string given_path(const std::string& arg) override { return target_->given_path(arg); }

 private:
  struct Rule {
    FaultPredicate when;
    int error;
    bool kill;
  };
  static FaultPredicate nth(long n) {
    return [n](const FaultOperation& op) { return op.number == n; };
  }
  // Why a refused call failed, for the out-parameters that carry it.
  void tell(Status& why) const;

  std::unique_ptr<Env> target_;
  std::vector<Rule> rules_;
  std::function<void(int)> pause_hook_;
  std::function<void(const FaultOperation&)> operation_hook_;
  std::vector<FaultOperation> log_;
  long count_ = 0;
  int error_ = 0;
  bool killed_ = false;
  std::string fired_on_;
  int pauses_ = 0;
  long paused_ms_ = 0;
};

}  // namespace vx::test
