// The environment of vorlix --check: every file may be read, but files are
// made, written, renamed and removed only in the check's own scratch
// directory; no program runs (archives are unpacked there in process or by
// their archiver); and what the run's steps say on the console is caught, for the checker to tell in its own words.
//
// It derives from Env itself, not from a wrapper that hands every call on:
// each call is decided here, so a call that Env gains never reaches the
// host unseen (a pure one does not compile until it is decided here; one
// with a default does its work through the calls below, or nothing).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/stream.h"

namespace vx {

class CheckEnv final : public Env {
 public:
  explicit CheckEnv(Env& target) : target_(target) { said_.set_limit(kSaidLimit); }

  // What the steps say is kept up to this many bytes: a file of a million
  // faulty lines is echoed line by line, and only the first words count.
  static constexpr std::size_t kSaidLimit = 256 * 1024;

  // Where writes may go: the scratch directory ("Z:\"), or nowhere when empty.
  void allow_writes_in(const std::string& dir) { scratch_ = dir; }

  // What the steps said since the last take.
  std::string take_said() { return said_.take(); }
  MemoryStream& said() { return said_; }

  // Looks, and the emulated current drive and directories: handed on.
  char current_drive() const override { return target_.current_drive(); }
  Status set_current_drive(char letter) override { return target_.set_current_drive(letter); }
  Status current_dir(std::string& out) const override { return target_.current_dir(out); }
  Status change_dir(const std::string& path) override { return target_.change_dir(path); }
  EntryType entry_type(const std::string& path) override { return target_.entry_type(path); }
  long long file_size(const std::string& path, Status& why) override {
    return target_.file_size(path, why);
  }
  Status file_status(const std::string& path, FileStatus& st) override { return target_.file_status(path, st); }
  std::vector<std::string> find_files(const std::string& dir, const std::string& pattern) override {
    return target_.find_files(dir, pattern);
  }
  Status list_files(const std::string& dir, const std::string& pattern, std::vector<std::string>& names) override {
    return target_.list_files(dir, pattern, names);
  }
  std::time_t now() override { return target_.now(); }
  LocalTime local_time(std::time_t t) override { return target_.local_time(t); }
  LocalTime utc_time(std::time_t t) override { return target_.utc_time(t); }
  void pause(int milliseconds) override { target_.pause(milliseconds); }
  const ArchiveFormats& archive_formats() override { return target_.archive_formats(); }
  Status read_head(const std::string& path, std::size_t n, std::string& head) override {
    return target_.read_head(path, n, head);
  }
  std::unique_ptr<Stream> open_stdin(Status& why) override { return target_.open_stdin(why); }
  void set_lower_case_names(bool lower) override { target_.set_lower_case_names(lower); }
  std::string host_path(const std::string& path) override { return target_.host_path(path); }
  std::string given_path(const std::string& arg) override { return target_.given_path(arg); }

  // Changes: in the scratch directory only (a file opened for reading
  // anywhere; the archiver unpacking into the scratch directory).
  Status remove_file(const std::string& path) override;
  Status rename_file(const std::string& from, const std::string& to) override;
  Status replace_file(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string& path) override;
  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode,
                               Status& why) override;
  int run_program(const std::string& program, const std::vector<std::string>& args) override;
  Status make_directory(const std::string& path) override;
  Status make_directory_named(const std::string& path) override;
  UnpackResult unpack_archive(const ArchiveFormat& format, const std::string& archive, const std::string& dir,
                              const std::string& pattern) override;
  Status clear_unpack_scratch(const std::string& dir, std::vector<std::string>* finished = nullptr) override;

  // Refused everywhere.
  std::unique_ptr<FileLock> lock_file(const std::string& path, bool wait, Status& why) override;
  Status pack_archive(const ArchiveFormat& format, const std::string& archive, const std::vector<std::string>& files,
                      const PackRequest& how) override;
  std::string make_scratch_directory(Status& why) override;
  Status remove_scratch_directory(const std::string& path) override;

  // The console: caught.
  Stream& out() override { return said_; }
  Stream& err() override { return said_; }

 private:
  bool in_scratch(const std::string& path) const;
  // ok when path lies in the scratch directory, else the refusal.
  Status allowed(const std::string& path) const;

  Env& target_;
  std::string scratch_;
  MemoryStream said_;
};

}  // namespace vx
