#include "fileutil/staged_file.h"

#include "fileutil/paths.h"

namespace vx {

namespace {

void set_reason(std::string* why, std::string reason) {
  if (why == nullptr) return;
  *why = reason.empty() ? "unknown error" : std::move(reason);
}

}  // namespace

std::string staged_temp_path(const std::string& final_path) {
  const std::size_t at = last_component(final_path);
  return final_path.substr(0, at) + "~" + final_path.substr(at) + "~";
}

std::unique_ptr<Stream> create_staged(Env& env, const std::string& final_path, StreamMode mode,
                                      std::string* why) {
  const std::string temp = staged_temp_path(final_path);
  // Only a run holding the lock writes here: a temporary file already there
  // is what an interrupted run left behind.
  FileStatus left;
  // One that cannot go makes the exclusive creation fail, with its reason.
  if (env.file_status(temp, left) && left.exists) env.remove_file(temp).ignore();
  Status opened;
  std::unique_ptr<Stream> s = env.open(temp, Access::CreateNew, mode, &opened);
  if (!s) set_reason(why, opened.message());
  return s;
}

bool commit_staged(Env& env, std::unique_ptr<Stream>& stream, const std::string& final_path,
                   bool replace, std::string* why) {
  const std::string temp = staged_temp_path(final_path);
  if (!stream) {
    set_reason(why, "not open");
    return false;
  }
  bool ok = stream->sync() && !stream->error();
  if (!stream->close()) ok = false;
  std::string reason = ok ? "" : stream->error_text();
  stream.reset();
  if (ok) {
    const Status renamed = replace ? env.replace_file(temp, final_path) : env.rename_file(temp, final_path);
    ok = renamed.ok();
    reason = renamed.message();
  }
  if (!ok) {
    // The failure reported is the one above; a temporary file that stays is
    // removed by the next run that writes this file.
    env.remove_file(temp).ignore();
    set_reason(why, reason);
  }
  return ok;
}

void abandon_staged(Env& env, std::unique_ptr<Stream>& stream, const std::string& final_path) {
  if (stream) {
    stream->close_read();  // given up
    stream.reset();
  }
  // Removed by the next run that writes this file when it stays.
  env.remove_file(staged_temp_path(final_path)).ignore();
}

bool StagedFile::open(Env& env, const std::string& final_path, StreamMode mode, std::string* why) {
  abandon();
  env_ = &env;
  final_path_ = final_path;
  stream_ = create_staged(env, final_path, mode, why);
  return stream_ != nullptr;
}

bool StagedFile::commit(bool replace, std::string* why) {
  if (env_ == nullptr) {
    set_reason(why, "not open");
    return false;
  }
  const bool ok = commit_staged(*env_, stream_, final_path_, replace, why);
  env_ = nullptr;
  return ok;
}

void StagedFile::abandon() {
  if (env_ == nullptr) return;
  abandon_staged(*env_, stream_, final_path_);
  env_ = nullptr;
}

bool write_whole_file(Env& env, const std::string& path, const std::string& data, StreamMode mode,
                      std::string* why) {
  StagedFile file;
  if (!file.open(env, path, mode, why)) return false;
  if (!file.stream().write(data.data(), data.size())) {
    set_reason(why, file.stream().error_text());
    return false;
  }
  return file.commit(true, why);
}

}  // namespace vx
