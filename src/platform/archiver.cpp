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
#include <filesystem>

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

// The entries of the host directory work (but "." and "..").
std::vector<std::string> entries_of(const std::string& work) {
  std::vector<std::string> names;
  DIR* d = ::opendir(work.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    std::string name(e->d_name);
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(d);
  return names;
}

// The entries of work and the bytes of its regular files.
struct Members {
  std::vector<std::string> names;
  long long bytes = 0;
  bool over_limit() const {
    return static_cast<long long>(names.size()) > kUnpackMaxMembers || bytes > kUnpackMaxBytes;
  }
};

Members count_members(const std::string& work) {
  Members m;
  m.names = entries_of(work);
  for (const std::string& name : m.names) {
    struct stat st;
    if (::lstat(host_join(work, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      m.bytes += static_cast<long long>(st.st_size);
    }
  }
  return m;
}

// The members and unpacked bytes the real arc's listing states ("Total  n
// bytes", its last line); false when the listing cannot be had.
bool listed_totals(const std::string& archive, const std::string& cwd, long long& members,
                   long long& bytes) {
  MemoryStream listing;
  if (run_host_program(REAL_ARCHIVER, {"l", relative_to(archive, cwd)}, cwd, &listing) != 0) return false;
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

// Moves the acceptable files of work that match pattern into dir: 0,
// UNPACK_NOTHING_TAKEN when no file was moved, UNPACK_LOCAL_FAULT when a
// move failed.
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

int move_members(const std::vector<std::string>& names, const std::string& work,
                 const std::string& dir, const std::string& pattern) {
  int moved = 0;
  for (const auto& name : names) {
    if (!entry_refusal(work, name, pattern).empty()) continue;
    const std::string from = host_join(work, name);
    if (!find_entry(dir, name).empty()) continue;  // never over anything that is there
    // link() fails when the name has come into being meanwhile.
    const std::string to = host_join(dir, name);
    if (::link(from.c_str(), to.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return UNPACK_LOCAL_FAULT;
    }
    ::unlink(from.c_str());
    ++moved;
  }
  return moved > 0 ? 0 : UNPACK_NOTHING_TAKEN;
}

}  // namespace

bool move_plain_files(const std::string& work, const std::string& dir) {
  return move_members(entries_of(work), work, dir, "*.*") != UNPACK_LOCAL_FAULT;
}

std::string make_unpack_holder(const std::string& dir, std::string& work) {
  std::string holder = host_join(dir, std::string(UNPACK_PREFIX) + "XXXXXX");
  if (::mkdtemp(holder.data()) == nullptr) return {};
  // The unpacking works one level further down, so that even a name with one
  // "../" in front stays inside the private directory.
  work = host_join(holder, UNPACK_WORK);
  if (::mkdir(work.c_str(), S_IRWXU) != 0) {
    remove_tree(holder);
    return {};
  }
  return holder;
}

namespace {

int refuse(Stream& diag, const std::string& what) {
  diag.printf("ARC: %s\n", what.c_str());
  return STATUS_REFUSED;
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
  int status = run_host_program(REAL_ARCHIVER, words, cwd, capture);
  if (status == 0 && !is_regular(host[0], true)) return refuse(diag, "no archive made: " + args[1]);
  // arc writes the archive as its private temporary file and renames it into
  // place: it is published, so it gets the permissions of the other files.
  if (status == 0) give_usual_mode(archive);
  return status;
}

int extract(const HostPaths& paths, const std::string& stand_in,
            const std::vector<std::string>& args, Stream* capture, Stream& diag, std::string* refusal) {
  if (args.size() != 3) return refuse(diag, "extraction needs an archive and a directory");
  const std::string archive = paths.host_path(args[1]);
  std::string dir_path = program_dir_of(args[2]);
  const std::string dir = paths.host_path(dir_path.empty() ? "." : dir_path);
  if (archive.empty() || dir.empty() || !is_host_directory(dir)) {
    return refuse(diag, "no such directory: " + args[2]);
  }
  std::string work;
  const std::string holder = make_unpack_holder(dir, work);
  if (holder.empty()) {
    diag.printf("ARC: cannot unpack in %s\n", dir.c_str());
    return UNPACK_LOCAL_FAULT;
  }
  // A file held at one byte over the limit still counts as over it below.
  const long long file_limit = kUnpackMaxBytes + 1;
  long long members = 0;
  long long bytes = 0;
  int status;
  if (stand_in.empty() && listed_totals(archive, work, members, bytes) &&
      (members > kUnpackMaxMembers || bytes > kUnpackMaxBytes)) {
    status = UNPACK_OVER_LIMIT;
  } else if (stand_in.empty()) {
    status = run_host_program(REAL_ARCHIVER, {"xo", relative_to(archive, work)}, work, capture, file_limit);
  } else {
    status = run_host_program(stand_in, {args[0], archive, host_join(work, "*.*")}, work, capture, file_limit);
  }
  if (status == 128 + SIGXFSZ) status = UNPACK_OVER_LIMIT;
  if (status == 0) {
    const Members found = count_members(work);
    const std::string pattern = program_pattern_of(args[2]);
    const std::string why = found.over_limit() ? std::string() : first_refusal(found.names, work, pattern);
    if (found.over_limit()) {
      status = UNPACK_OVER_LIMIT;
    } else if (!why.empty()) {
      status = UNPACK_FOREIGN_MEMBER;
      if (refusal != nullptr) *refusal = why;
    } else {
      status = move_members(found.names, work, dir, pattern);
    }
    if (status == UNPACK_LOCAL_FAULT) diag.printf("ARC: cannot move the files into %s\n", dir.c_str());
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
                 std::string* refusal) {
  if (args.empty()) return refuse(diag, "no command");
  switch (archiver_action(args[0])) {
    case ArchiverAction::Add:
    case ArchiverAction::Move:
      return add_or_move(paths, stand_in, archiver_action(args[0]), args, capture, diag);
    case ArchiverAction::Extract:
      return extract(paths, stand_in, args, capture, diag, refusal);
    case ArchiverAction::Unknown:
      break;
  }
  return refuse(diag, "unknown command " + args[0]);
}

}  // namespace vx::platform
