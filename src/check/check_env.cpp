/*
 * Stands between a check and the environment target_, so that a check can read files anywhere
 * while its changes are confined to scratch_. Calls that change files or directories have their
 * paths tested by in_scratch, mostly through allowed, and reach target_ only when these pass.
 * Locking, running programs, packing and making or removing scratch directories are refused
 * whatever the arguments. With scratch_ empty no path passes, so only reads get through.
 */
#include "check/check_env.h"

#include "platform/host_paths.h"

namespace vx {

bool CheckEnv::in_scratch(const std::string& path) const {
  if (scratch_.empty() || path.size() < scratch_.size()) return false;
  if (!platform::equal_ignoring_case(path.substr(0, scratch_.size()), scratch_)) return false;
  // No way back out of it.
  std::size_t start = scratch_.size();
  // Takes the rest of the path one component at a time, split at either slash. For a rest of
  // "\A\..\B" the components are "", "A" and "..", and the third refuses the path; a name such as
  // "A..B" passes, as only a whole ".." counts. The bound keeps start within the path, since
  // compare throws beyond its end.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

Status CheckEnv::allowed(const std::string& path) const {
  if (in_scratch(path)) return Status();
  return Status::invalid("nothing is changed outside the check's scratch directory");
}

Status CheckEnv::remove_file(const std::string& path) {
  Status st = allowed(path);
  return st ? target_.remove_file(path) : st;
}

Status CheckEnv::rename_file(const std::string& from, const std::string& to) {
  // A rename changes both places, so both paths must pass; the first refusal is the one returned.
  Status st = allowed(from);
  if (st) st = allowed(to);
  return st ? target_.rename_file(from, to) : st;
}

Status CheckEnv::replace_file(const std::string& from, const std::string& to) {
  Status st = allowed(from);
  if (st) st = allowed(to);
  return st ? target_.replace_file(from, to) : st;
}

std::unique_ptr<Stream> CheckEnv::open(const std::string& path, Access access, StreamMode mode, Status& why) {
  // Any access other than Read counts as a change, and a refusal is told through why with a null
  // stream.
  if (access != Access::Read) {
    Status st = allowed(path);
    if (!st) {
      why = st;
      return nullptr;
    }
  }
  return target_.open(path, access, mode, why);
}

std::unique_ptr<FileLock> CheckEnv::lock_file(const std::string&, bool, Status& why) {
  why = Status::invalid("nothing is locked in a check");
  return nullptr;
}

// 127 is the status a shell gives for a command it cannot find.
int CheckEnv::run_program(const std::string&, const std::vector<std::string>&) {
  return 127;  // archives are unpacked through unpack_archive
}

Status CheckEnv::sync_directory(const std::string& path) {
  Status st = allowed(path);
  return st ? target_.sync_directory(path) : st;
}

Status CheckEnv::make_directory(const std::string& path) {
  Status st = allowed(path);
  return st ? target_.make_directory(path) : st;
}

Status CheckEnv::make_directory_named(const std::string& path) {
  Status st = allowed(path);
  return st ? target_.make_directory_named(path) : st;
}

UnpackResult CheckEnv::unpack_archive(const ArchiveFormat& format, const std::string& archive,
                                      const std::string& dir, const std::string& pattern) {
  // A refusal of the check, not a fault of the archive.
  if (!in_scratch(archive) || !in_scratch(dir))
    return UnpackResult::host_fault("nothing is unpacked outside the check's scratch directory");
  return target_.unpack_archive(format, archive, dir, pattern);
}

Status CheckEnv::clear_unpack_scratch(const std::string& dir, std::vector<std::string>* finished) {
  // The leftovers of a killed run elsewhere are that run's to clear.
  if (!in_scratch(dir)) return Status::ok_status();
  return target_.clear_unpack_scratch(dir, finished);
}

Status CheckEnv::pack_archive(const ArchiveFormat&, const std::string&, const std::vector<std::string>&,
                              const PackRequest&) {
  return Status::io_error("nothing is packed in a check");
}

std::string CheckEnv::make_scratch_directory(Status& why) {
  // The check's own is made by the host's environment, before this one.
  why = Status::invalid("no scratch directory is made in a check");
  return {};
}

Status CheckEnv::remove_scratch_directory(const std::string&) {
  return Status::invalid("no scratch directory is removed in a check");
}

}  // namespace vx
