#include "platform/archiver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/file_mode.h"
#include "platform/host_paths.h"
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

bool is_directory(const std::string& path) {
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

bool move_plain_files(const std::string& work, const std::string& dir) {
  DIR* d = ::opendir(work.c_str());
  if (d == nullptr) return false;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  bool ok = true;
  for (const auto& name : names) {
    if (!is_safe_name(name)) continue;
    const std::string from = host_join(work, name);
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) continue;
    std::string target = find_entry(dir, name);
    if (target.empty()) {
      target = name;
    } else if (!is_regular(host_join(dir, target), false)) {
      continue;  // a directory or link of that name stays as it is
    }
    if (::rename(from.c_str(), host_join(dir, target).c_str()) != 0) ok = false;
  }
  return ok;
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
            const std::vector<std::string>& args, Stream* capture, Stream& diag) {
  if (args.size() != 3) return refuse(diag, "extraction needs an archive and a directory");
  const std::string archive = paths.host_path(args[1]);
  std::string dir_path = program_dir_of(args[2]);
  const std::string dir = paths.host_path(dir_path.empty() ? "." : dir_path);
  if (archive.empty() || dir.empty() || !is_directory(dir)) {
    return refuse(diag, "no such directory: " + args[2]);
  }
  std::string work;
  const std::string holder = make_unpack_holder(dir, work);
  if (holder.empty()) return refuse(diag, "cannot unpack in " + dir);
  int status;
  if (stand_in.empty()) {
    status = run_host_program(REAL_ARCHIVER, {"xo", relative_to(archive, work)}, work, capture);
  } else {
    status = run_host_program(stand_in, {args[0], archive, host_join(work, "*.*")}, work, capture);
  }
  if (status == 0 && !move_plain_files(work, dir)) status = refuse(diag, "cannot move the files into " + dir);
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

int run_archiver(const HostPaths& paths, const std::string& stand_in,
                 const std::vector<std::string>& args, Stream* capture, Stream& diag) {
  if (args.empty()) return refuse(diag, "no command");
  switch (archiver_action(args[0])) {
    case ArchiverAction::Add:
    case ArchiverAction::Move:
      return add_or_move(paths, stand_in, archiver_action(args[0]), args, capture, diag);
    case ArchiverAction::Extract:
      return extract(paths, stand_in, args, capture, diag);
    case ArchiverAction::Unknown:
      break;
  }
  return refuse(diag, "unknown command " + args[0]);
}

}  // namespace vx::platform
