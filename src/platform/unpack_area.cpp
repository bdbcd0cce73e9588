#include "platform/unpack_area.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/archive_format.h"
#include "platform/env.h"
#include "platform/host_paths.h"

namespace vx::platform {
namespace {

constexpr const char* UNPACK_PREFIX = ".vorlix-unpack-";
constexpr const char* UNPACK_WORK = "FILES";
constexpr const char* UNPACK_TAKEN = "TAKEN";

void remove_contents(int dfd) {
  int list_fd = ::dup(dfd);
  if (list_fd < 0) return;
  DIR* d = ::fdopendir(list_fd);
  if (d == nullptr) {
    ::close(list_fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    std::string n(e->d_name);
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  ::closedir(d);
  for (const auto& n : names) {
    if (::unlinkat(dfd, n.c_str(), 0) == 0 || errno == ENOENT) continue;
    int sub = ::openat(dfd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0 && errno == EACCES) {
      ::fchmodat(dfd, n.c_str(), S_IRWXU, 0);
      sub = ::openat(dfd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (sub < 0) continue;
    ::fchmod(sub, S_IRWXU);
    remove_contents(sub);
    ::close(sub);
    ::unlinkat(dfd, n.c_str(), AT_REMOVEDIR);
  }
}

// The entries of the host directory work (but "." and ".."); false, with
// errno set, when the directory cannot be opened or read to its end.
bool entries_of(const std::string& work, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(work.c_str());
  if (d == nullptr) return false;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) break;
    std::string name(e->d_name);
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  const int error = errno;
  ::closedir(d);
  errno = error;
  return error == 0;
}

// Moves one file from work into dir under the same name, never over an
// entry that is there: in one step where the file system can (a kill leaves
// the file under one of its two names, never under both), else by a second
// link and the removal of the first. -1 with errno set on failure, 0 when
// the name was taken meanwhile, 1 when moved.
int move_member(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
  if (errno == EEXIST) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? 0 : -1;
  // A kill right here leaves a second name in the private directory, which
  // the next run removes before it looks for updates (clear_unpack_leftovers).
  if (::unlink(from.c_str()) != 0) return -1;
  return 1;
}

// Empty when the entry of work may reach the receiving directory (a plain
// file under its only name, its name bare and of the pattern), otherwise
// why not.
std::string entry_refusal(const std::string& work, const std::string& name, const std::string& pattern) {
  struct stat st;
  const bool plain =
      ::lstat(host_join(work, name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
  return member_refusal(name, pattern, plain);
}

// The entries of the host directory work and the bytes of its regular files.
struct UnpackedMembers {
  std::vector<std::string> names;
  long long bytes = 0;
};

// False (the reason in why) when work cannot be listed or a member not
// looked at.
bool count_members(const std::string& work, UnpackedMembers& m, std::string& why) {
  m = UnpackedMembers{};
  const auto failed = [&] {
    why = "cannot read the directory " + work + " -- " + std::strerror(errno);
    return false;
  };
  if (!entries_of(work, m.names)) return failed();
  for (const std::string& name : m.names) {
    struct stat st;
    if (::lstat(host_join(work, name).c_str(), &st) != 0) return failed();
    if (S_ISREG(st.st_mode)) m.bytes += static_cast<long long>(st.st_size);
  }
  return true;
}

// Why the first entry of work, in name order, that may not reach the
// receiving directory is refused; empty when every entry may.
std::string first_refusal(std::vector<std::string> names, const std::string& work, const std::string& pattern) {
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    std::string why = entry_refusal(work, name, pattern);
    if (!why.empty()) return why;
  }
  return {};
}

}  // namespace

Status read_file_head(const std::string& host_file, std::size_t n, std::string& head) {
  head.clear();
  const int fd = ::open(host_file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const auto unreadable = [&] { return Status::io_error("cannot read " + host_file + " -- " + std::strerror(errno)); };
  if (fd < 0) return errno == ENOENT || errno == ELOOP ? Status() : unreadable();
  struct stat st;
  Status done;
  if (::fstat(fd, &st) != 0) {
    done = unreadable();
  } else if (S_ISREG(st.st_mode)) {
    head.resize(n);
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::read(fd, head.data() + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        done = unreadable();
        break;
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    head.resize(done.ok() ? got : 0);
  }
  ::close(fd);
  return done;
}

std::string member_refusal(const std::string& name, const std::string& pattern, bool plain_file) {
  const bool bare = is_safe_name(name) && name.find('/') == std::string::npos;
  if (bare && plain_file && match_wildcard(pattern, name)) return {};
  constexpr std::size_t kShown = 40;
  std::string shown = name.substr(0, kShown);
  for (char& c : shown) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  if (name.size() > kShown) shown += "...";
  if (bare && match_wildcard(pattern, name)) return "It holds \"" + shown + "\", which is not a plain file.";
  return "It holds \"" + shown + "\"; only files " + pattern + " may be in it.";
}

UnpackArea::UnpackArea(const std::string& dir) {
  std::string holder = host_join(dir, std::string(UNPACK_PREFIX) + "XXXXXX");
  if (::mkdtemp(holder.data()) == nullptr) {
    fault_ = "cannot make a directory in " + dir + " -- " + std::strerror(errno);
    return;
  }
  // The unpacking works one level further down, so that even a name with one
  // "../" in front stays inside the private directory.
  std::string work = host_join(holder, UNPACK_WORK);
  if (::mkdir(work.c_str(), S_IRWXU) != 0) {
    fault_ = "cannot make a directory in " + holder + " -- " + std::strerror(errno);
    remove_tree(holder);
    return;
  }
  holder_ = std::move(holder);
  work_ = std::move(work);
}

std::string UnpackArea::taken() const { return host_join(holder_, UNPACK_TAKEN); }

Status UnpackArea::remove() {
  if (!made()) return Status();
  const bool removed = remove_tree(holder_);
  const int error = errno;
  const std::string holder = std::move(holder_);
  holder_.clear();
  if (removed) return Status();
  return Status::io_error("cannot remove " + holder + " -- " + std::strerror(error));
}

UnpackArea::~UnpackArea() {
  if (made()) remove_tree(holder_);
}

MoveResult move_members(const std::string& work, const std::string& dir, const std::string& pattern,
                        std::string* fault) {
  std::vector<std::string> names;
  if (!entries_of(work, names)) {
    if (fault != nullptr) *fault = "cannot read the directory " + work + " -- " + std::strerror(errno);
    return MoveResult::kFault;
  }
  int moved = 0;
  for (const auto& name : names) {
    if (!member_refusal(name, pattern, true).empty()) continue;  // a name not of the pattern
    const std::string from = host_join(work, name);
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) {
      // A member that cannot be looked at would be thrown away with the
      // private directory while its archive counts as unpacked.
      if (errno == ENOENT) continue;
      if (fault != nullptr) *fault = "cannot look at " + from + " -- " + std::strerror(errno);
      return MoveResult::kFault;
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) continue;
    if (!find_entry(dir, name).empty()) continue;  // never over anything that is there
    const int r = move_member(from, host_join(dir, name));
    if (r < 0) {
      if (fault != nullptr) *fault = "cannot move " + name + " into " + dir + " -- " + std::strerror(errno);
      return MoveResult::kFault;
    }
    moved += r;
  }
  return moved > 0 ? MoveResult::kMoved : MoveResult::kNothingTaken;
}

namespace {

// True when a member of work, by the rules of move_members, has a free name
// in dir.
bool some_member_free(const std::string& work, const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  if (!entries_of(work, names)) return true;  // move_members says why
  for (const auto& name : names) {
    if (member_refusal(name, pattern, true).empty() && find_entry(dir, name).empty()) return true;
  }
  return false;
}

}  // namespace

MoveResult take_members(const UnpackArea& area, const std::string& archive, const std::string& dir,
                        const std::string& pattern, std::string* fault) {
  if (!some_member_free(area.work(), dir, pattern)) return MoveResult::kNothingTaken;
  const std::string taken = area.taken();
  if (::rename(archive.c_str(), taken.c_str()) != 0) {
    if (fault != nullptr) *fault = "cannot move " + archive + " into " + taken + " -- " + std::strerror(errno);
    return MoveResult::kFault;
  }
  const MoveResult moved = move_members(area.work(), dir, pattern, fault);
  if (moved != MoveResult::kFault) return moved;
  // Given back, so that the run that stops here leaves the upload as it came.
  if (move_member(taken, archive) != 1 && fault != nullptr)
    *fault += "; the archive stays in " + taken + " for the next run to finish";
  return moved;
}

Delivery deliver_members(const UnpackArea& area, const std::string& archive, const std::string& dir,
                         const std::string& pattern) {
  const std::string& work = area.work();
  Delivery d;
  UnpackedMembers found;
  if (!count_members(work, found, d.text)) {
    d.kind = Delivery::Kind::kFault;
  } else if (static_cast<long long>(found.names.size()) > kUnpackMaxMembers || found.bytes > kUnpackMaxBytes) {
    d.kind = Delivery::Kind::kOverLimit;
  } else if (d.text = first_refusal(found.names, work, pattern); !d.text.empty()) {
    d.kind = Delivery::Kind::kForeignMember;
  } else {
    switch (take_members(area, archive, dir, pattern, &d.text)) {
      case MoveResult::kMoved:
        d.kind = Delivery::Kind::kMoved;
        break;
      case MoveResult::kNothingTaken:
        d.kind = Delivery::Kind::kNothingTaken;
        break;
      case MoveResult::kFault:
        d.kind = Delivery::Kind::kFault;
        break;
    }
  }
  return d;
}

bool remove_tree(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  ::fchmod(fd, S_IRWXU);
  remove_contents(fd);
  ::close(fd);
  return ::rmdir(path.c_str()) == 0;
}

Status clear_unpack_leftovers(const std::string& dir, std::vector<std::string>* finished) {
  std::vector<std::string> names;
  if (!entries_of(dir, names)) {
    // A directory that is not there holds nothing.
    return errno == ENOENT ? Status() : Status::io_error(std::strerror(errno));
  }
  for (const std::string& name : names) {
    if (name.rfind(UNPACK_PREFIX, 0) != 0) continue;
    const std::string path = host_join(dir, name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (::lstat(host_join(path, UNPACK_TAKEN).c_str(), &st) == 0) {
      // The archive was taken: its members were checked whole before, and
      // those not moved yet go on now.
      const std::string work = host_join(path, UNPACK_WORK);
      std::vector<std::string> members;
      if (entries_of(work, members)) {
        std::string why;
        if (move_members(work, dir, "*", &why) == MoveResult::kFault) return Status::io_error(why);
        for (const std::string& m : members)
          if (finished != nullptr && ::lstat(host_join(work, m).c_str(), &st) != 0) finished->push_back(m);
      }
    }
    if (!remove_tree(path)) return Status::io_error("cannot remove " + path + " -- " + std::strerror(errno));
  }
  return Status();
}

}  // namespace vx::platform
