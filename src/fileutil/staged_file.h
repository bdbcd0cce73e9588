// Files written whole before they take their name: the data goes to a
// temporary file in the same directory, is flushed and synced, and only then
// is the file renamed into place. A run that ends early, for whatever reason,
// leaves either the old file or the complete new one under the final name,
// never a part of one. The list, messages, rebuilt segments, difference
// files, moved and copied files, flow files and the report go through here;
// archives are written by the ZIP writer and the archiver the same way.
#pragma once

#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/stream.h"

namespace vx {

// The temporary name of a file while it is written: "~" before the name and
// after the extension, in the same directory ("C:\NL\~NODELIST.123~"), so
// that no search for the final name or its kind of file finds it.
std::string staged_temp_path(const std::string& final_path);

// The three steps, for a caller that keeps the stream itself.
// Creates the temporary file for final_path, exclusively (a left-over of an
// interrupted run is removed first; nothing is created through a link).
// Null with the reason in *why.
std::unique_ptr<Stream> create_staged(Env& env, const std::string& final_path, StreamMode mode,
                                      std::string* why);
// Flushes, syncs and closes the stream (released), then renames the
// temporary file to final_path. replace: an existing file of that name is
// replaced in one step; else the final name must be free (a new message
// never takes an existing file's place). False, with the temporary removed
// and the reason in *why, when any step fails, an earlier write included.
bool commit_staged(Env& env, std::unique_ptr<Stream>& stream, const std::string& final_path,
                   bool replace, std::string* why);
// Closes the stream (released) and removes the temporary file.
void abandon_staged(Env& env, std::unique_ptr<Stream>& stream, const std::string& final_path);

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // A file that was neither put in place nor given up is given up.
  ~StagedFile() { abandon(); }

  // create_staged; false with the reason in *why.
  bool open(Env& env, const std::string& final_path, StreamMode mode, std::string* why);

  bool is_open() const { return stream_ != nullptr; }
  Stream& stream() { return *stream_; }
  Stream* get() { return stream_.get(); }
  const std::string& final_path() const { return final_path_; }

  // commit_staged.
  bool commit(bool replace, std::string* why);

  // Closes and removes the temporary file; the final name is not touched.
  void abandon();

 private:
  Env* env_ = nullptr;
  std::unique_ptr<Stream> stream_;
  std::string final_path_;
};

// Writes data as the whole content of path, through a StagedFile.
bool write_whole_file(Env& env, const std::string& path, const std::string& data, StreamMode mode,
                      std::string* why);

}  // namespace vx
