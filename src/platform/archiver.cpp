#include "platform/archiver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/file_mode.h"
#include "platform/host_paths.h"
#include "platform/env.h"
#include "platform/host_process.h"
#include "platform/stream.h"

namespace vx::platform {
namespace {

constexpr ArchiverWord ARCHIVER_WORDS[] = {
    {"A", ArchiverAction::Add},  {"A5", ArchiverAction::Add},  {"A6", ArchiverAction::Add},
    {"M", ArchiverAction::Move}, {"M5", ArchiverAction::Move}, {"M6", ArchiverAction::Move},
    {"EW", ArchiverAction::Extract},
};

constexpr int STATUS_REFUSED = 1;
constexpr const char* REAL_ARCHIVER = "arc";
constexpr const char* UNPACK_PREFIX = ".vorlix-unpack-";
constexpr const char* UNPACK_WORK = "FILES";

bool is_regular(const std::string& path, bool follow) {
  struct stat st;
  int rc = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  return rc == 0 && S_ISREG(st.st_mode);
}

bool is_host_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string base_name(const std::string& host) {
  std::size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// The directory part of "DIR\*.*" in the program's form ("" when there is none).
std::string program_dir_of(const std::string& pattern_path) {
  const bool drive = pattern_path.size() >= 2 && pattern_path[1] == ':';
  std::size_t sep = pattern_path.find_last_of("\\/");
  if (sep == std::string::npos) return drive ? pattern_path.substr(0, 2) : std::string();
  // A separator right after the drive (or at the start) is the root itself.
  const bool root = sep == (drive ? 2u : 0u);
  return pattern_path.substr(0, root ? sep + 1 : sep);
}

// The file-name pattern of "DIR\\*.*" ("*.*" when there is none).
std::string program_pattern_of(const std::string& pattern_path) {
  std::size_t sep = pattern_path.find_last_of("\\/:");
  std::string pattern = sep == std::string::npos ? pattern_path : pattern_path.substr(sep + 1);
  return pattern.empty() ? std::string("*.*") : pattern;
}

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

// The path of target as seen from the directory from: arc refuses arguments
// longer than about 90 characters, so it is run near its files and given
// short relative names.
std::string relative_to(const std::string& target, const std::string& from) {
  std::filesystem::path rel = std::filesystem::path(target).lexically_relative(from);
  return rel.empty() ? target : rel.string();
}

std::string parent_of(const std::string& host) {
  std::filesystem::path parent = std::filesystem::path(host).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

namespace {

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

// The entries of work and the bytes of its regular files.
struct Members {
  std::vector<std::string> names;
  long long bytes = 0;
  bool over_limit() const {
    return static_cast<long long>(names.size()) > kUnpackMaxMembers || bytes > kUnpackMaxBytes;
  }
};

// False (errno set) when work cannot be listed or a member not looked at.
bool count_members(const std::string& work, Members& m) {
  m = Members{};
  if (!entries_of(work, m.names)) return false;
  for (const std::string& name : m.names) {
    struct stat st;
    if (::lstat(host_join(work, name).c_str(), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) m.bytes += static_cast<long long>(st.st_size);
  }
  return true;
}

// The members and unpacked bytes the real arc's listing states ("Total  n
// bytes", its last line); false when the listing cannot be had.
bool listed_totals(const std::string& archive, const std::string& cwd, const std::string& tmp,
                   long long& members, long long& bytes) {
  MemoryStream listing;
  if (run_host_program(REAL_ARCHIVER, {"l", relative_to(archive, cwd)}, cwd, &listing, 0, tmp) != 0)
    return false;
  members = 0;
  bytes = 0;
  const std::string& text = listing.data();
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    long long n = 0;
    long long b = 0;
    if (std::sscanf(line.c_str(), " Total %lld %lld", &n, &b) == 2) {
      members = n;
      bytes = b;
    }
    at = end + 1;
  }
  return true;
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

// Moves the acceptable files of work that match pattern into dir: 0,
// UNPACK_NOTHING_TAKEN when no file was moved, UNPACK_LOCAL_FAULT (the
// reason in *fault) when a move failed.
int move_members(const std::vector<std::string>& names, const std::string& work,
                 const std::string& dir, const std::string& pattern, std::string* fault) {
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
      return UNPACK_LOCAL_FAULT;
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) continue;
    if (!find_entry(dir, name).empty()) continue;  // never over anything that is there
    const int r = move_member(from, host_join(dir, name));
    if (r < 0) {
      if (fault != nullptr) *fault = "cannot move " + name + " into " + dir + " -- " + std::strerror(errno);
      return UNPACK_LOCAL_FAULT;
    }
    moved += r;
  }
  return moved > 0 ? 0 : UNPACK_NOTHING_TAKEN;
}

}  // namespace

bool move_plain_files(const std::string& work, const std::string& dir, std::string* fault) {
  std::vector<std::string> names;
  if (!entries_of(work, names)) {
    if (fault != nullptr) *fault = "cannot read the directory " + work + " -- " + std::strerror(errno);
    return false;
  }
  return move_members(names, work, dir, "*.*", fault) != UNPACK_LOCAL_FAULT;
}

std::string make_unpack_holder(const std::string& dir, std::string& work, std::string* fault) {
  std::string holder = host_join(dir, std::string(UNPACK_PREFIX) + "XXXXXX");
  if (::mkdtemp(holder.data()) == nullptr) {
    if (fault != nullptr) *fault = "cannot make a directory in " + dir + " -- " + std::strerror(errno);
    return {};
  }
  // The unpacking works one level further down, so that even a name with one
  // "../" in front stays inside the private directory.
  work = host_join(holder, UNPACK_WORK);
  if (::mkdir(work.c_str(), S_IRWXU) != 0) {
    if (fault != nullptr) *fault = "cannot make a directory in " + holder + " -- " + std::strerror(errno);
    remove_tree(holder);
    return {};
  }
  return holder;
}

bool clear_unpack_leftovers(const std::string& dir, std::string& why) {
  std::vector<std::string> names;
  if (!entries_of(dir, names)) {
    why = std::strerror(errno);
    return errno == ENOENT;  // a directory that is not there holds nothing
  }
  for (const std::string& name : names) {
    if (name.rfind(UNPACK_PREFIX, 0) != 0) continue;
    const std::string path = host_join(dir, name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (!remove_tree(path)) {
      why = "cannot remove " + path + " -- " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

namespace {

int refuse(Stream& diag, const std::string& what) {
  Console(diag).printf("ARC: %s\n", what.c_str());
  return STATUS_REFUSED;
}

// A fault of this host: the reason goes to diag and into *fault.
int unpack_host_fault(Stream& diag, std::string* fault, const std::string& what) {
  Console(diag).printf("ARC: %s\n", what.c_str());
  if (fault != nullptr) *fault = what;
  return UNPACK_LOCAL_FAULT;
}

// One member of an ARC archive as its header states it.
struct ArcMember {
  std::string name;
  long long length = 0;  // unpacked
};

enum class ArcShape { Sound, Damaged, Unreadable };

// Walks the member headers of an ARC archive (mark 0x1A, method, name[13],
// stored size, date, time, CRC and, but for method 1, the unpacked size)
// to its end mark, reading the file here so that a read error of this host
// is told from bytes that are wrong. Sound: the headers lead exactly to the
// end mark at the end of the file.
ArcShape walk_arc(const std::string& archive, std::vector<ArcMember>& members, std::string& why) {
  members.clear();
  const int fd = ::open(archive.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open " + archive + " -- " + std::strerror(errno);
    return ArcShape::Unreadable;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read " + archive + " -- " + std::strerror(errno);
      ::close(fd);
      return ArcShape::Unreadable;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (bytes.size() > static_cast<std::size_t>(kUnpackMaxBytes)) break;  // not looked at further
  }
  ::close(fd);
  auto le32 = [&](std::size_t at) {
    return static_cast<long long>(static_cast<unsigned char>(bytes[at])) |
           static_cast<long long>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<long long>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<long long>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  constexpr std::size_t kName = 13;
  std::size_t at = 0;
  while (at + 2 <= bytes.size() && bytes[at] == '\x1A') {
    const int method = static_cast<unsigned char>(bytes[at + 1]);
    if (method == 0) return at + 2 == bytes.size() ? ArcShape::Sound : ArcShape::Damaged;
    if (method > 19) return ArcShape::Damaged;
    const std::size_t head = 2 + kName + (method == 1 ? 10 : 14);
    if (at + head > bytes.size()) return ArcShape::Damaged;
    ArcMember m;
    m.name.assign(bytes, at + 2, kName);
    m.name.resize(m.name.find('\0') == std::string::npos ? kName : m.name.find('\0'));
    const long long stored = le32(at + 2 + kName);
    m.length = method == 1 ? stored : le32(at + 2 + kName + 10);
    members.push_back(m);
    at += head + static_cast<std::size_t>(stored);
  }
  return ArcShape::Damaged;
}

// The name of the first member whose name another one has too (letter case
// ignored); empty when there is none.
std::string name_twice(const std::vector<ArcMember>& members) {
  std::set<std::string> seen;
  for (const ArcMember& m : members)
    if (!seen.insert(upper_ascii(m.name)).second) return m.name;
  return {};
}

// arc reports a failing call of the host on a line of its own, "UNIX: "
// and the system's text, after its own complaint ("ARC: Write fail"); a
// complaint about the archive itself comes with "UNIX: Success".
bool names_host_error(const std::string& talk) {
  for (std::size_t at = talk.find("UNIX: "); at != std::string::npos; at = talk.find("UNIX: ", at + 1))
    if (talk.compare(at + 6, 7, "Success") != 0) return true;
  return false;
}

// Hands arc's talk on to the console.
void pass_on(const MemoryStream& talk, Stream* capture, Stream& diag) {
  Stream& to = capture != nullptr ? *capture : diag;
  Console(to).puts(talk.data());
}

enum class ArcTest { Whole, Damaged, HostFault };

// Whether the archiver reads the archive whole: "arc t", its temporary file
// in tmp. Its talk goes into the console only when it finds fault.
ArcTest test_archive(const std::string& archive, const std::string& cwd, const std::string& tmp,
                     Stream* capture, Stream& diag) {
  MemoryStream talk;
  const int status = run_host_program(REAL_ARCHIVER, {"t", relative_to(archive, cwd)}, cwd, &talk, 0, tmp);
  if (status == 0) return ArcTest::Whole;
  pass_on(talk, capture, diag);
  return status == STATUS_NOT_STARTED || status > 128 || names_host_error(talk.data()) ? ArcTest::HostFault
                                                                                      : ArcTest::Damaged;
}

bool tests_whole(const std::string& archive, const std::string& cwd, const std::string& tmp,
                 Stream* capture, Stream& diag) {
  return test_archive(archive, cwd, tmp, capture, diag) == ArcTest::Whole;
}

int add_or_move(const HostPaths& paths, const std::string& stand_in, ArchiverAction action,
                const std::vector<std::string>& args, Stream* capture, Stream& diag) {
  if (args.size() < 3) return refuse(diag, "no archive or no file named");
  std::vector<std::string> host;
  for (std::size_t i = 1; i < args.size(); ++i) {
    host.push_back(paths.host_path(args[i]));
    if (host.back().empty()) return refuse(diag, "no such drive: " + args[i]);
  }
  const std::string archive = host[0];
  if (!stand_in.empty()) {
    host.insert(host.begin(), args[0]);
    const int status = run_host_program(stand_in, host, {}, capture);
    if (status == 0) give_usual_mode(archive);
    return status;
  }
  // arc reads file arguments as patterns and says nothing when none matches:
  // hand it only existing files whose names it takes literally.
  for (std::size_t i = 1; i < host.size(); ++i) {
    if (!is_regular(host[i], true)) return refuse(diag, "no such file: " + args[i + 1]);
    if (base_name(host[i]).find_first_of("*?") != std::string::npos) {
      return refuse(diag, "wildcard in file name: " + args[i + 1]);
    }
  }
  const std::string cwd = parent_of(host[0]);
  std::vector<std::string> words{action == ArchiverAction::Add ? "a" : "m"};
  for (const std::string& h : host) words.push_back(relative_to(h, cwd));
  // arc builds the new archive as a temporary file and renames it into
  // place: made beside the archive, it is on the same file system, and a
  // file left by a stopped arc lies where the coordinator looks.
  // (Named relative to arc's working directory: it refuses long paths.)
  int status = run_host_program(REAL_ARCHIVER, words, cwd, capture, 0, ".");
  if (status == 0 && !is_regular(host[0], true)) return refuse(diag, "no archive made: " + args[1]);
  // arc may report success after a write that failed: the archive is sent
  // only when arc reads it back whole.
  if (status == 0 && !tests_whole(archive, cwd, ".", capture, diag))
    return refuse(diag, "the archive does not read back whole: " + args[1]);
  // arc t passes an archive cut after its last member; a failed write of
  // its end mark is caught here.
  std::vector<ArcMember> members;
  std::string why;
  if (status == 0 && walk_arc(archive, members, why) != ArcShape::Sound)
    return refuse(diag, "the archive does not end as an archive does: " + args[1] + (why.empty() ? "" : " -- " + why));
  // It is published, so it gets the permissions of the other files.
  if (status == 0 && !give_usual_mode(archive))
    return refuse(diag, "cannot give " + args[1] + " the permissions of the other files");
  return status;
}

// After arc has unpacked a sound archive into work: each member it names is
// there with the length its header states (arc may report success after a
// write that failed). False with the reason in why.
bool unpacked_whole(const std::vector<ArcMember>& members, const std::string& work, std::string& why) {
  for (const ArcMember& m : members) {
    if (!is_safe_name(m.name)) continue;  // not taken in any case
    const std::string found = find_entry(work, m.name);
    struct stat st;
    if (found.empty() || ::lstat(host_join(work, found).c_str(), &st) != 0) {
      why = "the archiver did not unpack " + m.name + " into " + work;
      return false;
    }
    if (S_ISREG(st.st_mode) && st.st_size != m.length) {
      why = "the archiver wrote " + m.name + " with " + std::to_string(st.st_size) + " of " +
            std::to_string(m.length) + " bytes";
      return false;
    }
  }
  return true;
}

int extract(const HostPaths& paths, const std::string& stand_in,
            const std::vector<std::string>& args, Stream* capture, Stream& diag, std::string* refusal,
            std::string* fault) {
  if (args.size() != 3) return refuse(diag, "extraction needs an archive and a directory");
  const std::string archive = paths.host_path(args[1]);
  std::string dir_path = program_dir_of(args[2]);
  const std::string dir = paths.host_path(dir_path.empty() ? "." : dir_path);
  if (archive.empty() || dir.empty() || !is_host_directory(dir)) {
    return unpack_host_fault(diag, fault, "no such directory: " + args[2]);
  }
  std::string work;
  std::string why;
  const std::string holder = make_unpack_holder(dir, work, &why);
  if (holder.empty()) return unpack_host_fault(diag, fault, why);
  // The real arc's archives are looked at here first: a read error is this
  // host's, a name held twice is the archive's (the later member would
  // silently replace the earlier).
  std::vector<ArcMember> headers;
  ArcShape shape = ArcShape::Damaged;
  if (stand_in.empty()) {
    shape = walk_arc(archive, headers, why);
    if (shape == ArcShape::Unreadable) {
      remove_tree(holder);
      return unpack_host_fault(diag, fault, why);
    }
    if (shape == ArcShape::Sound) {
      const std::string twice = name_twice(headers);
      if (!twice.empty()) {
        remove_tree(holder);
        Console(diag).printf("ARC: %s holds the name %s twice\n", args[1].c_str(), twice.c_str());
        return UNPACK_NAME_TWICE;
      }
    }
  }
  // A file held at one byte over the limit still counts as over it below.
  const long long file_limit = kUnpackMaxBytes + 1;
  long long members = 0;
  long long bytes = 0;
  int status;
  bool arc_named_host_error = false;
  if (stand_in.empty() && listed_totals(archive, work, "..", members, bytes) &&
      (members > kUnpackMaxMembers || bytes > kUnpackMaxBytes)) {
    status = UNPACK_OVER_LIMIT;
  } else if (stand_in.empty()) {
    MemoryStream talk;
    status = run_host_program(REAL_ARCHIVER, {"xo", relative_to(archive, work)}, work, &talk, file_limit, "..");
    pass_on(talk, capture, diag);
    arc_named_host_error = status != 0 && names_host_error(talk.data());
  } else {
    status = run_host_program(stand_in, {args[0], archive, host_join(work, "*.*")}, work, capture, file_limit);
  }
  if (status == 128 + SIGXFSZ) status = UNPACK_OVER_LIMIT;
  if (status == STATUS_NOT_STARTED || status > 128) {
    status = unpack_host_fault(diag, fault, "the archiver could not run here (status " + std::to_string(status) + ")");
  } else if (status != 0 && status < UNPACK_OVER_LIMIT && stand_in.empty() &&
             (arc_named_host_error ||
              (shape == ArcShape::Sound && test_archive(archive, work, "..", capture, diag) != ArcTest::Damaged))) {
    // arc named a failing call of this host, or the archive reads whole:
    // what went wrong was reading or writing it here.
    status = unpack_host_fault(diag, fault, "the archiver could not unpack " + args[1] + " into " + dir);
  }
  if (status == 0 && shape == ArcShape::Sound && !unpacked_whole(headers, work, why))
    status = unpack_host_fault(diag, fault, why);
  if (status == 0) {
    Members found;
    if (!count_members(work, found)) {
      status = unpack_host_fault(diag, fault, "cannot read the directory " + work + " -- " + std::strerror(errno));
    } else if (found.over_limit()) {
      status = UNPACK_OVER_LIMIT;
    } else {
      const std::string pattern = program_pattern_of(args[2]);
      const std::string refused = first_refusal(found.names, work, pattern);
      if (!refused.empty()) {
        status = UNPACK_FOREIGN_MEMBER;
        if (refusal != nullptr) *refusal = refused;
      } else {
        status = move_members(found.names, work, dir, pattern, &why);
        if (status == UNPACK_LOCAL_FAULT) unpack_host_fault(diag, fault, why);
      }
    }
  }
  remove_tree(holder);
  return status;
}

}  // namespace

ArchiverAction archiver_action(const std::string& word) {
  for (const auto& w : ARCHIVER_WORDS) {
    if (equal_ignoring_case(word, w.word)) return w.action;
  }
  return ArchiverAction::Unknown;
}

bool remove_tree(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  ::fchmod(fd, S_IRWXU);
  remove_contents(fd);
  ::close(fd);
  return ::rmdir(path.c_str()) == 0;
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

int run_archiver(const HostPaths& paths, const std::string& stand_in,
                 const std::vector<std::string>& args, Stream* capture, Stream& diag,
                 std::string* refusal, std::string* fault) {
  if (args.empty()) return refuse(diag, "no command");
  switch (archiver_action(args[0])) {
    case ArchiverAction::Add:
    case ArchiverAction::Move:
      return add_or_move(paths, stand_in, archiver_action(args[0]), args, capture, diag);
    case ArchiverAction::Extract:
      return extract(paths, stand_in, args, capture, diag, refusal, fault);
    case ArchiverAction::Unknown:
      break;
  }
  return refuse(diag, "unknown command " + args[0]);
}

}  // namespace vx::platform
