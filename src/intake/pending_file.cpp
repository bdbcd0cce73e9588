#include "intake/pending_file.h"

#include <utility>

#include "fileutil/paths.h"
#include "platform/env.h"

namespace vx {

PendingFile::PendingFile(Env& env, std::string final_path)
    : env_(env), final_path_(std::move(final_path)) {
  const std::size_t name = last_component(final_path_);
  temp_path_ = final_path_.substr(0, name) + "~" + final_path_.substr(name);
}

PendingFile::~PendingFile() {
  if (!placed_) discard();
}

Stream* PendingFile::create(StreamMode mode) {
  stream_.reset();
  env_.remove_file(temp_path_);
  stream_ = env_.open(temp_path_, Access::CreateNew, mode);
  return stream_.get();
}

bool PendingFile::finish() {
  if (!stream_) return false;
  bool ok = !stream_->error();
  ok = stream_->flush() && ok;
  ok = stream_->close() && ok;
  stream_.reset();
  return ok;
}

bool PendingFile::put_in_place() {
  if (stream_ && !finish()) return false;
  placed_ = env_.rename_file(temp_path_, final_path_);
  return placed_;
}

void PendingFile::discard() {
  if (stream_) {
    stream_->close();
    stream_.reset();
  }
  env_.remove_file(temp_path_);
}

}  // namespace vx
