#include "fileutil/staged_file.h"

#include "fileutil/paths.h"

namespace vx {

namespace {

// A failure of the host that said no reason is still one.
Status io_failure(const std::string& text) { return Status::io_error(text.empty() ? "unknown error" : text); }

Status stream_failure(const Stream& stream) { return io_failure(stream.error_text()); }

// Syncs and closes the stream (released either way).
Status sync_and_close(std::unique_ptr<Stream>& stream) {
  if (!stream) return Status::invalid("not open");
  bool ok = stream->sync() && !stream->error();
  if (!stream->close()) ok = false;
  const Status result = ok ? Status() : stream_failure(*stream);
  stream.reset();
  return result;
}

// Renames the finished temporary file to final_path and syncs the directory,
// so that the new name outlasts a crash of the host.
Status place(Env& env, const std::string& temp, const std::string& final_path, bool replace) {
  const Status renamed = replace ? env.replace_file(temp, final_path) : env.rename_file(temp, final_path);
  if (!renamed) return renamed;
  return env.sync_directory(final_path.substr(0, last_component(final_path)));
}

// Creates temp exclusively.
std::unique_ptr<Stream> create_temporary(Env& env, const std::string& temp, StreamMode mode, Status& why) {
  // Only a run holding the lock writes here: a temporary file already there
  // is what an interrupted run left behind.
  FileStatus left;
  // One that cannot go makes the exclusive creation fail, with its reason.
  if (env.file_status(temp, left) && left.exists) env.remove_file(temp).ignore();
  return env.open(temp, Access::CreateNew, mode, why);
}

}  // namespace

std::string staged_temp_path(const std::string& final_path) {
  const std::size_t at = last_component(final_path);
  return final_path.substr(0, at) + "~" + final_path.substr(at) + "~";
}

Status StagedFile::open(Env& env, const std::string& final_path, StreamMode mode) {
  abandon();
  env_ = &env;
  final_path_ = final_path;
  temp_path_.clear();
  return open(mode);
}

Status StagedFile::open_named(Env& env, const std::string& temp_path, StreamMode mode) {
  abandon();
  env_ = &env;
  final_path_.clear();
  temp_path_ = temp_path;
  return open(mode);
}

Status StagedFile::open(StreamMode mode) {
  abandon();
  if (env_ == nullptr) return Status::invalid("no file named");
  finished_ = false;
  Status why;
  stream_ = create_temporary(*env_, temp_path(), mode, why);
  made_ = stream_ != nullptr;
  if (made_) return Status();
  return io_failure(why.message());
}

Status StagedFile::finish() {
  if (!made_) return Status::invalid("not open");
  const Status done = sync_and_close(stream_);
  if (!done) abandon();
  finished_ = done.ok();
  return done;
}

Status StagedFile::put_in_place(bool replace) {
  if (!finished_) {
    const Status done = finish();
    if (!done) return done;
  }
  const Status placed = place(*env_, temp_path(), final_path_, replace);
  if (!placed) {
    abandon();
    return placed;
  }
  made_ = false;  // in place: nothing left to remove
  finished_ = false;
  return Status();
}

Status StagedFile::put_in_place_as(const std::string& final_path, bool replace) {
  if (temp_path_.empty()) temp_path_ = temp_path();
  final_path_ = final_path;
  return put_in_place(replace);
}

void StagedFile::abandon() { give_up().ignore(); }  // a file that stays is replaced by the next run

Status StagedFile::give_up() {
  if (!made_) return Status();
  if (stream_) {
    stream_->close_read();  // given up
    stream_.reset();
  }
  made_ = false;
  finished_ = false;
  const Status removed = env_->remove_file(temp_path());
  return removed || removed.is_not_found() ? Status() : removed;
}

Status write_whole_file(Env& env, const std::string& path, const std::string& data, StreamMode mode) {
  StagedFile file;
  Status done = file.open(env, path, mode);
  if (done && !file.stream().write(data.data(), data.size())) done = stream_failure(file.stream());
  if (done) done = file.put_in_place(true);
  return done;
}

}  // namespace vx
