// An Env that hands every call to another Env: the base of environments that
// watch or change a few calls (the console log of a run, for instance). It
// owns the other Env, or borrows one that outlives it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"

namespace vx {

// Every method passes its arguments to target_ unchanged and returns what comes back, so a derived
// class overrides just the calls it cares about and inherits the rest. An override sees only calls
// made through the wrapper: when the target calls one of its own methods, that call stays in the
// target. The wrapper holds no state beyond its two pointers. All calls go through target_, while
// owned_ decides only whether the target is destroyed along with the wrapper.
class EnvWrapper : public Env {
 public:
  // The parameter is empty once moved from, so target_ is read from owned_. The pointer must not
  // be null, as nothing tests it before the first call.
  explicit EnvWrapper(std::unique_ptr<Env> target)
      : owned_(std::move(target)), target_(owned_.get()) {}
  // owned_ stays empty, so destroying the wrapper leaves the target alone. To wrap another
  // EnvWrapper this way, pass it as an Env&; otherwise overload resolution picks the deleted copy
  // constructor.
  explicit EnvWrapper(Env& target) : target_(&target) {}
  // Calls made on the returned Env bypass the overrides of a derived class.
  Env& target() { return *target_; }

  CpuLevel cpu_level() override { return target_->cpu_level(); }
  char current_drive() const override { return target_->current_drive(); }
  Status set_current_drive(char letter) override { return target_->set_current_drive(letter); }
  Status current_dir(std::string& out) const override { return target_->current_dir(out); }
  Status change_dir(const std::string& path) override { return target_->change_dir(path); }
  EntryType entry_type(const std::string& path) override { return target_->entry_type(path); }
  long long file_size(const std::string& path, Status& why) override {
    return target_->file_size(path, why);
  }
  Status remove_file(const std::string& path) override { return target_->remove_file(path); }
  Status rename_file(const std::string& from, const std::string& to) override {
    return target_->rename_file(from, to);
  }
  Status replace_file(const std::string& from, const std::string& to) override {
    return target_->replace_file(from, to);
  }
  Status sync_directory(const std::string& path) override { return target_->sync_directory(path); }
  Status give_usual_mode(const std::string& path) override { return target_->give_usual_mode(path); }
  Status file_status(const std::string& path, FileStatus& st) override {
    return target_->file_status(path, st);
  }
  // Later reads and writes go to the returned stream and not through this class; an override that
  // is to see them must return a stream of its own.
  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode,
                               Status& why) override {
    return target_->open(path, access, mode, why);
  }
  std::unique_ptr<FileLock> lock_file(const std::string& path, bool wait,
                                      Status& why) override {
    return target_->lock_file(path, wait, why);
  }
  std::vector<std::string> find_files(const std::string& dir, const std::string& pattern) override {
    return target_->find_files(dir, pattern);
  }
  // Forwarded separately from find_files: an override that filters names in one of them leaves the
  // other unfiltered.
  Status list_files(const std::string& dir, const std::string& pattern,
                  std::vector<std::string>& names) override {
    return target_->list_files(dir, pattern, names);
  }
  std::time_t now() override { return target_->now(); }
  long process_id() override { return target_->process_id(); }
  bool process_running(long pid) override { return target_->process_running(pid); }
  LocalTime local_time(std::time_t t) override { return target_->local_time(t); }
  LocalTime utc_time(std::time_t t) override { return target_->utc_time(t); }
  int run_program(const std::string& program, const std::vector<std::string>& args) override {
    return target_->run_program(program, args);
  }
  Status make_directory(const std::string& path) override { return target_->make_directory(path); }
  Status make_directory_named(const std::string& path) override {
    return target_->make_directory_named(path);
  }
  void pause(int milliseconds) override { target_->pause(milliseconds); }
  const ArchiveFormats& archive_formats() override { return target_->archive_formats(); }
  Status read_head(const std::string& path, std::size_t n, std::string& head) override {
    return target_->read_head(path, n, head);
  }
  UnpackResult unpack_archive(const ArchiveFormat& format, const std::string& archive, const std::string& dir,
                              const std::string& pattern) override {
    return target_->unpack_archive(format, archive, dir, pattern);
  }
  // A default argument is chosen by the static type of the caller's expression, so this one must
  // match the default in Env.
  Status clear_unpack_scratch(const std::string& dir, std::vector<std::string>* finished = nullptr) override {
    return target_->clear_unpack_scratch(dir, finished);
  }
  Status pack_archive(const ArchiveFormat& format, const std::string& archive, const std::vector<std::string>& files,
                      const PackRequest& how) override {
    return target_->pack_archive(format, archive, files, how);
  }
  std::unique_ptr<Stream> open_stdin(Status& why) override { return target_->open_stdin(why); }
  std::string make_scratch_directory(Status& why) override {
    return target_->make_scratch_directory(why);
  }
  // The target gets the path as given, so an override that alters what make_scratch_directory
  // returns must turn it back here.
  Status remove_scratch_directory(const std::string& path) override {
    return target_->remove_scratch_directory(path);
  }
  void set_lower_case_names(bool lower) override { target_->set_lower_case_names(lower); }
  Stream& out() override { return target_->out(); }
  Stream& err() override { return target_->err(); }
  std::string host_path(const std::string& path) override { return target_->host_path(path); }
  std::string given_path(const std::string& arg) override { return target_->given_path(arg); }

 private:
  // Must stay declared before target_: members are initialized in declaration order, and the
  // owning constructor reads owned_ to set target_.
  std::unique_ptr<Env> owned_;
  Env* target_;
};

}  // namespace vx
