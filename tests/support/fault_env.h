// An environment that makes one file operation go wrong, for the tests that
// prove a run loses nothing and never reports success after a failure.
//
// Every file operation through it is counted: open, remove, rename,
// directory scan, entry type, file size and status, lock, making a
// directory, clearing the unpacking scratch, the archiver and the ZIP
// archive calls, and on the streams it opens the first read, every 16th
// read, the first write, every 16th write, every seek, flush, sync,
// truncate and close. A failing unpacking through "ARC" reports the fault
// of this host the way the host's archiver layer does (UNPACK_LOCAL_FAULT). Armed with n, the n-th
// operation either fails with the given errno (the operation does nothing;
// a stream that failed stays failed, as a real one does) or, as a kill
// would, stops the process's effects: that operation and every later one
// fails without touching the disk (streams it opened drop every write, and
// write their data straight through before), so that what stands on disk is
// what a killed process would have left. The run goes on to its end in this
// state; its status and console mean nothing then.
#pragma once

#include <memory>
#include <string>
#include <cstring>
#include <vector>

#include "platform/env_wrapper.h"

namespace vx::test {

class FaultEnv final : public EnvWrapper {
 public:
  enum class Mode { Count, Fail, Kill };

  explicit FaultEnv(std::unique_ptr<Env> target) : EnvWrapper(std::move(target)) {}

  void arm(Mode mode, long at, int error) {
    mode_ = mode;
    at_ = at;
    error_ = error;
  }
  long operations() const { return count_; }
  bool fired() const { return fired_; }
  bool killed() const { return killed_; }
  const std::string& fired_on() const { return fired_on_; }

  // Counts one operation; true when it is the one to fail (errno set), or
  // when the run has been killed.
  bool hit(const std::string& what);
  bool dead() const { return killed_; }
  int error() const { return error_; }

  Status remove_file(const std::string& path) override;
  Status rename_file(const std::string& from, const std::string& to) override;
  Status replace_file(const std::string& from, const std::string& to) override;
  long long file_size(const std::string& path, Status* why = nullptr) override;
  Status file_status(const std::string& path, FileStatus& st) override;
  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode,
                               Status* why = nullptr) override;
  std::unique_ptr<FileLock> lock_file(const std::string& path, bool wait, Status* why) override;
  std::vector<std::string> find_files(const std::string& dir, const std::string& pattern) override;
  Status list_files(const std::string& dir, const std::string& pattern,
                    std::vector<std::string>& names) override;
  int run_program(const std::string& program, const std::vector<std::string>& args) override;
  EntryType entry_type(const std::string& path) override;
  Status make_directory(const std::string& path) override;
  Status make_directory_named(const std::string& path) override;
  bool is_zip_archive(const std::string& path, std::string* host_fault = nullptr) override;
  bool unpack_zip(const std::string& archive, const std::string& dir, const std::string& pattern,
                  std::string* why, std::string* host_fault) override;
  bool pack_zip(const std::string& archive, const std::vector<std::string>& files, bool move,
                std::string* why) override;
  bool clear_unpack_scratch(const std::string& dir) override;
  Status change_dir(const std::string& path) override;
  std::string last_error() override;

 private:
  // The failure of an operation that failed or was killed.
  Status injected() const { return Status::io_error(std::strerror(error_)); }

  Mode mode_ = Mode::Count;
  long at_ = 0;
  int error_ = 0;
  long count_ = 0;
  bool fired_ = false;
  bool killed_ = false;
  bool injected_last_ = false;  // the latest failure was ours
  std::string fired_on_;
};

}  // namespace vx::test
