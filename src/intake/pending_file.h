// A file made under a temporary name beside its final name and put in
// place by a rename only once it is complete: a run that stops half-way
// leaves the final name as it was, never a half-written file under it.
#pragma once

#include <memory>
#include <string>

#include "platform/stream.h"

namespace vx {
class Env;

class PendingFile {
 public:
  // The temporary name is the staged-file name of the final name (a "~"
  // before the name and after the extension), in the same directory: no
  // search for a sub-segment's files (NAME.*) meets it.
  PendingFile(Env& env, std::string final_path);
  ~PendingFile();  // removes the temporary file unless it was put in place
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& temp_path() const { return temp_path_; }
  const std::string& final_path() const { return final_path_; }

  // Creates the temporary file afresh (a leftover of a stopped run is
  // replaced); null when it cannot be created.
  Stream* create(StreamMode mode);
  Stream* stream() { return stream_.get(); }
  // Flushes, syncs and closes the temporary file; false when any write failed.
  bool finish();
  // Renames the finished file to the final name, which must not exist.
  bool put_in_place();
  void discard();

 private:
  Env& env_;
  std::string final_path_;
  std::string temp_path_;
  std::unique_ptr<Stream> stream_;
  bool placed_ = false;
};

}  // namespace vx
