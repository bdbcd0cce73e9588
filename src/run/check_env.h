// The environment of vorlix --check: every file may be read, but files are
// made, written, renamed and removed only in the check's own scratch
// directory; no program runs but the archiver; and what the run's steps say
// on the console is caught, for the checker to tell in its own words.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/env_wrapper.h"
#include "platform/stream.h"

namespace vx {

class CheckEnv final : public EnvWrapper {
 public:
  explicit CheckEnv(Env& target) : EnvWrapper(target) {}

  // Where writes may go: the scratch directory ("Z:\"), or nowhere when empty.
  void allow_writes_in(const std::string& dir) { scratch_ = dir; }

  // What the steps said since the last take.
  std::string take_said() { return said_.take(); }
  MemoryStream& said() { return said_; }

  Status remove_file(const std::string& path) override;
  Status rename_file(const std::string& from, const std::string& to) override;
  Status replace_file(const std::string& from, const std::string& to) override;
  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode,
                               Status* why = nullptr) override;
  std::unique_ptr<FileLock> lock_file(const std::string& path, bool wait, Status* why) override;
  int run_program(const std::string& program, const std::vector<std::string>& args) override;
  Status make_directory(const std::string& path) override;
  Status make_directory_named(const std::string& path) override;
  bool unpack_zip(const std::string& archive, const std::string& dir, const std::string& pattern,
                  std::string* why, std::string* host_fault) override;
  bool clear_unpack_scratch(const std::string& dir) override;
  bool pack_zip(const std::string& archive, const std::vector<std::string>& files, bool move,
                std::string* why) override;
  Stream& out() override { return said_; }
  Stream& err() override { return said_; }

 private:
  bool in_scratch(const std::string& path) const;
  // ok when path lies in the scratch directory, else the refusal.
  Status allowed(const std::string& path) const;

  std::string scratch_;
  MemoryStream said_;
};

}  // namespace vx
