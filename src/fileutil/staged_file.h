// Files written whole before they take their name: the data goes to a
// temporary file in the same directory, is flushed and synced, and only then
// is the file renamed into place and the directory synced. A run that ends
// early, for whatever reason, leaves either the old file or the complete new
// one under the final name, never a part of one. Every file the program
// writes goes through here (the ZIP writer and the archiver put archives in
// place the same way); the list itself is made under the name NAME.$$$ and
// takes its final name, chosen by the comparison with the issue before, at
// the end.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/env.h"
#include "platform/status.h"
#include "platform/stream.h"

namespace vx {

// The temporary name of a file while it is written: "~" before the name and
// after the extension, in the same directory ("C:\NL\~NODELIST.123~"), so
// that no search for the final name or its kind of file finds it.
std::string staged_temp_path(const std::string& final_path);
// The names staged_temp_path gives, as a wildcard pattern: what a stopped
// run leaves of a file it was writing.
inline constexpr const char* kStagedTempPattern = "~*~";

// One staged file: made by open(), written through stream(), synced by
// finish(), put in place by put_in_place(); what was not put in place is
// removed when the object goes (or by abandon()).
class StagedFile {
 public:
  StagedFile() = default;
  // A file for final_path, made by open(mode).
  StagedFile(Env& env, std::string final_path) : env_(&env), final_path_(std::move(final_path)) {}
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile() { abandon(); }

  // Creates the temporary file afresh, exclusively (a left-over of an
  // interrupted run is removed first; nothing is created through a link); a
  // file of this object not yet put in place is given up first.
  Status open(Env& env, const std::string& final_path, StreamMode mode);
  Status open(StreamMode mode);
  // A file made under a temporary name of the caller's (created the same
  // way), whose final name is given when it is put in place.
  Status open_named(Env& env, const std::string& temp_path, StreamMode mode);

  bool is_open() const { return stream_ != nullptr; }
  Stream& stream() { return *stream_; }
  Stream* get() { return stream_.get(); }
  const std::string& final_path() const { return final_path_; }
  std::string temp_path() const { return temp_path_.empty() ? staged_temp_path(final_path_) : temp_path_; }

  // Flushes, syncs and closes the temporary file, which keeps its name: a
  // failure when that or any write before failed (the file is given up).
  Status finish();
  // finish() when it was not called, then the rename to the final name
  // (replace: over a file of that name, in one step; else the name must be
  // free) and the sync of the directory. On a failure the file is given up.
  Status put_in_place(bool replace);
  // put_in_place under the final name given now.
  Status put_in_place_as(const std::string& final_path, bool replace);

  // Closes and removes the temporary file; the final name is not touched.
  void abandon();
  // abandon(), telling whether the temporary file is gone.
  Status give_up();

 private:
  Env* env_ = nullptr;
  bool made_ = false;  // the temporary file was made and is not yet in place
  std::unique_ptr<Stream> stream_;
  std::string final_path_;
  std::string temp_path_;  // the caller's temporary name, or "" for the usual one
  bool finished_ = false;
};

// Writes data as the whole content of path, through a StagedFile.
Status write_whole_file(Env& env, const std::string& path, const std::string& data, StreamMode mode);

}  // namespace vx
