#include "intake/pending_file.h"

#include <utility>

#include "fileutil/staged_file.h"
#include "platform/env.h"

namespace vx {

PendingFile::PendingFile(Env& env, std::string final_path)
    : env_(env), final_path_(std::move(final_path)) {
  temp_path_ = staged_temp_path(final_path_);
}

PendingFile::~PendingFile() {
  if (!placed_) discard();
}

Stream* PendingFile::create(StreamMode mode) {
  stream_.reset();
  std::string why;
  stream_ = create_staged(env_, final_path_, mode, &why);
  return stream_.get();
}

bool PendingFile::finish() {
  if (!stream_) return false;
  bool ok = !stream_->error();
  ok = stream_->sync() && ok;  // on the disk before it can take its name
  ok = stream_->close() && ok;
  stream_.reset();
  return ok;
}

bool PendingFile::put_in_place() {
  if (stream_ && !finish()) return false;
  placed_ = env_.rename_file(temp_path_, final_path_).ok();
  return placed_;
}

void PendingFile::discard() {
  if (stream_) {
    stream_->close_read();  // given up
    stream_.reset();
  }
  env_.remove_file(temp_path_).ignore();  // a leftover is replaced by the next run
}

}  // namespace vx
