/*
 * Holds the file calls of a checking run to one directory. The overrides that would change
 * something test their paths with in_scratch and go on to the wrapped environment only when these
 * pass; allowed turns that test into a Status, so a refusal can be handed straight back to the
 * caller. Opening for reading passes untested, while locking and packing are refused outright.
 * Until allow_writes_in has named a directory, scratch_ is empty and no path passes.
 */
#include "run/check_env.h"

#include "platform/host_paths.h"

namespace vx {

bool CheckEnv::in_scratch(const std::string& path) const {
  if (scratch_.empty() || path.size() < scratch_.size()) return false;
  if (!platform::equal_ignoring_case(path.substr(0, scratch_.size()), scratch_)) return false;
  // No way back out of it.
  std::size_t start = scratch_.size();
  // Walks the parts after the prefix: with scratch "Z:\", the path "Z:\a\..\b" is tested at "a",
  // then at "..", and refused, since the prefix alone would let it climb out. start may equal the
  // length, which compare still accepts; one further and it would throw.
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
  return st ? EnvWrapper::remove_file(path) : st;
}

Status CheckEnv::rename_file(const std::string& from, const std::string& to) {
  // Both ends are tested because a rename takes the file from one place and puts it in another;
  // the first refusal is returned.
  Status st = allowed(from);
  if (st) st = allowed(to);
  return st ? EnvWrapper::rename_file(from, to) : st;
}

Status CheckEnv::replace_file(const std::string& from, const std::string& to) {
  Status st = allowed(from);
  if (st) st = allowed(to);
  return st ? EnvWrapper::replace_file(from, to) : st;
}

std::unique_ptr<Stream> CheckEnv::open(const std::string& path, Access access, StreamMode mode, Status* why) {
  if (access != Access::Read) {
    Status st = allowed(path);
    if (!st) {
      if (why != nullptr) *why = st;
      return nullptr;
    }
  }
  return EnvWrapper::open(path, access, mode, why);
}

std::unique_ptr<FileLock> CheckEnv::lock_file(const std::string&, bool, Status* why) {
  if (why != nullptr) *why = Status::invalid("nothing is locked in a check");
  return nullptr;
}

int CheckEnv::run_program(const std::string& program, const std::vector<std::string>& args) {
  // The archiver unpacks into the scratch directory only.
  if (!platform::equal_ignoring_case(program, "ARC") || args.size() < 3) return 127;
  // args[0] is not tested as a path; one later argument outside the scratch directory keeps the
  // program from being started.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!in_scratch(args[i])) return 127;
  }
  return EnvWrapper::run_program(program, args);
}

Status CheckEnv::make_directory(const std::string& path) {
  Status st = allowed(path);
  return st ? EnvWrapper::make_directory(path) : st;
}

Status CheckEnv::make_directory_named(const std::string& path) {
  Status st = allowed(path);
  return st ? EnvWrapper::make_directory_named(path) : st;
}

bool CheckEnv::unpack_zip(const std::string& archive, const std::string& dir, const std::string& pattern,
                          std::string* why, std::string* host_fault) {
  if (!in_scratch(archive) || !in_scratch(dir)) {
    // A refusal of the check, not a fault of the archive.
    if (why != nullptr) *why = "It cannot be unpacked here.";
    if (host_fault != nullptr) *host_fault = "nothing is unpacked outside the check's scratch directory";
    return false;
  }
  return EnvWrapper::unpack_zip(archive, dir, pattern, why, host_fault);
}

// Outside the scratch directory this reports success and touches nothing, so the caller does not
// take the skipped clearing for a failure.
bool CheckEnv::clear_unpack_scratch(const std::string& dir) {
  // The leftovers of a killed run elsewhere are that run's to clear.
  return !in_scratch(dir) || EnvWrapper::clear_unpack_scratch(dir);
}

bool CheckEnv::pack_zip(const std::string&, const std::vector<std::string>&, bool, std::string* why) {
  if (why != nullptr) *why = "nothing is packed in a check";
  return false;
}

}  // namespace vx
