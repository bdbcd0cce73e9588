// The Env of this process on a POSIX host.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <map>

#include "platform/archive_format.h"
#include "platform/dir_listing.h"
#include "platform/env.h"
#include "platform/file_mode.h"
#include "platform/file_stream.h"
#include "platform/host_paths.h"
#include "platform/host_process.h"
#include "platform/unpack_area.h"

namespace vx {
namespace {

using platform::HostPaths;

// A program path, as opposed to a plain word: it names a drive or holds a
// backslash.
bool looks_like_program_path(const std::string& arg) {
  // A forward slash alone does not count, so "/tmp/x" and "-v" stay as they are, while "C:X" and
  // "SRV\NL" are taken as program paths.
  return (arg.size() >= 2 && arg[1] == ':') || arg.find('\\') != std::string::npos;
}

// out is written only on success, so the caller's value survives text that is absent, empty or
// malformed.
bool parse_seconds(const char* text, std::time_t& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  // strtoll reports overflow only through errno, hence the reset before it. The end check refuses
  // trailing text, as in "12x".
  if (errno != 0 || *end != '\0') return false;
  out = static_cast<std::time_t>(v);
  return true;
}

// Owns the locked descriptor: closing it lets the flock go, so the lock lasts as long as this
// object.
class HostFileLock final : public FileLock {
 public:
  explicit HostFileLock(int fd) : fd_(fd) {}
  ~HostFileLock() override { ::close(fd_); }
  // A copy would close the same descriptor number a second time, by then perhaps that of another
  // file.
  HostFileLock(const HostFileLock&) = delete;
  HostFileLock& operator=(const HostFileLock&) = delete;

 private:
  int fd_;
};

// Program paths pass through paths_ before the host calls see them, and an empty host path means
// that the name cannot be reached. Output goes to out_ and err_, which point either to the
// caller's streams or to the console streams held here. The caller's streams are not owned and
// must outlive this object.
class PosixEnv final : public Env {
 public:
  PosixEnv(Stream* out, Stream* err)
      : paths_(HostPaths::from_environment()),
        console_out_(STDOUT_FILENO),
        console_err_(STDERR_FILENO),
        out_(out != nullptr ? out : &console_out_),
        err_(err != nullptr ? err : &console_err_),
        capture_(err) {
    // When the variable does not hold a whole number, fixed_now_ is false and now() follows the
    // system clock.
    fixed_now_ = parse_seconds(std::getenv("VORLIX_NOW"), now_);
    cpu_level_ = cpu_level_for(std::getenv("VORLIX_CPU"), processor_level());
    // The variables are read once, here; changing the environment later does not change which
    // programs archive_host passes on.
    for (const ArchiveFormat* format : builtin_archive_formats()) {
      const char* variable = format->stand_in_variable();
      if (variable == nullptr) continue;
      if (const char* program = std::getenv(variable)) stand_ins_[format->letter()] = program;
    }
    ::tzset();
  }

  CpuLevel cpu_level() override { return cpu_level_; }
  char current_drive() const override { return paths_.current_drive(); }
  Status set_current_drive(char letter) override {
    if (paths_.set_current_drive(letter)) return Status();
    return Status::not_found("no such drive");
  }
  Status current_dir(std::string& out) const override {
    out = paths_.current_dir();
    return Status();
  }
  Status change_dir(const std::string& path) override {
    if (paths_.change_dir(path)) return Status();
    return Status::not_found("no such directory");
  }

  EntryType entry_type(const std::string& path) override {
    const std::string host = paths_.host_path(path);
    struct stat st;
    // stat follows links, so a dangling one is reported as None, and anything else that is not a
    // directory, devices included, as File.
    if (host.empty() || ::stat(host.c_str(), &st) != 0) return EntryType::None;
    return S_ISDIR(st.st_mode) ? EntryType::Directory : EntryType::File;
  }

  long long file_size(const std::string& path, Status& why) override {
    const std::string host = paths_.host_path(path);
    Status result;
    long long size = -1;
    // Opening the file, rather than only asking for its status, makes an unreadable one fail here.
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO.
    const int fd = host.empty() ? -1 : ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (host.empty())
      result = failed(ENOENT);
    else if (fd < 0)
      result = failed(errno);
    else if (::fstat(fd, &st) != 0)
      result = failed(errno);
    else if (!S_ISREG(st.st_mode))
      result = Status::invalid("not a plain file");
    else
      size = st.st_size;
    if (fd >= 0) ::close(fd);
    why = result;
    return size;
  }

  Status remove_file(const std::string& path) override {
    const std::string host = paths_.host_path(path);
    struct stat st;
    if (host.empty()) return failed(ENOENT);
    // lstat looks at the link itself, so a link to a directory can be removed; unlink then takes
    // away the link and leaves its target.
    if (::lstat(host.c_str(), &st) != 0) return failed(errno);
    if (S_ISDIR(st.st_mode)) return failed(EISDIR);
    return ::unlink(host.c_str()) == 0 ? Status() : failed(errno);
  }

  Status rename_file(const std::string& from, const std::string& to) override {
    const std::string a = paths_.host_path(from);
    const std::string b = paths_.host_path(to);
    if (a.empty() || b.empty()) return failed(ENOENT);
    // The kernel checks the target and renames in one step, so a file that appears under the new
    // name meanwhile is not overwritten.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return Status();
    if (errno != EINVAL && errno != ENOSYS) return failed(errno);  // EEXIST, EXDEV, ...
    // A file system without RENAME_NOREPLACE.
    struct stat st;
    // lstat also treats a dangling link as a taken name, which plain rename would replace.
    if (::lstat(b.c_str(), &st) == 0) return failed(EEXIST);
    return ::rename(a.c_str(), b.c_str()) == 0 ? Status() : failed(errno);
  }

  Status replace_file(const std::string& from, const std::string& to) override {
    const std::string a = paths_.host_path(from);
    const std::string b = paths_.host_path(to);
    if (a.empty() || b.empty()) return failed(ENOENT);
    struct stat st;
    // rename can replace an empty directory with another directory, so a directory as target is
    // refused up front. A link to a directory is not refused: rename replaces the link itself.
    if (::lstat(b.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return failed(EISDIR);
    return ::rename(a.c_str(), b.c_str()) == 0 ? Status() : failed(errno);
  }

  // Syncing a file does not make its directory entry durable; syncing the directory does that for
  // names created or renamed in it.
  Status sync_directory(const std::string& path) override {
    const std::string host = paths_.host_path(path.empty() ? "." : path);
    if (host.empty()) return failed(ENOENT);
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    const bool synced = ::fsync(fd) == 0;
    // Saved before close, which may set errno itself. The value counts only when synced is false.
    const int error = errno;
    ::close(fd);
    // A file system that cannot sync a directory has nothing to sync.
    return synced || error == EINVAL || error == ENOTSUP ? Status() : failed(error);
  }

  Status give_usual_mode(const std::string& path) override {
    const std::string host = paths_.host_path(path);
    if (host.empty()) return failed(ENOENT);
    // The reason comes from errno, so the helper must leave it set when it returns false.
    return platform::give_usual_mode(host) ? Status() : failed(errno);
  }

  Status file_status(const std::string& path, FileStatus& out) override {
    out = FileStatus{};
    const std::string host = paths_.host_path(path);
    struct stat st;
    if (host.empty()) return failed(ENOENT);
    // A missing file is an answer, not a failure: the status is good and exists stays false.
    if (::lstat(host.c_str(), &st) != 0) return errno == ENOENT ? Status() : failed(errno);
    out.exists = true;
    out.symlink = S_ISLNK(st.st_mode);
    // From here on st describes the target of the link, which is why symlink is set first. A
    // dangling link reports only exists and symlink.
    if (out.symlink && ::stat(host.c_str(), &st) != 0) return Status();  // dangling
    out.regular = S_ISREG(st.st_mode);
    out.directory = S_ISDIR(st.st_mode);
    out.device = !out.regular && !S_ISDIR(st.st_mode);
    out.links = static_cast<unsigned long>(st.st_nlink);
    out.size = out.regular ? static_cast<long long>(st.st_size) : -1;
    // Seconds and nanoseconds become one number, so 1 s and 5 ns give 1000000005.
    out.changed_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // The device number goes in from bit 40 up, so that equal inode numbers on two file systems
    // differ when the low 24 bits of their device numbers do. Inode 5 on device 1 gives 2^40 + 5.
    out.identity = static_cast<unsigned long long>(st.st_ino) ^ (static_cast<unsigned long long>(st.st_dev) << 40);
    return Status();
  }

  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode,
                               Status& why) override {
    return platform::open_file_stream(paths_.host_path(path), access, mode, cpu_level_, why);
  }

  std::unique_ptr<FileLock> lock_file(const std::string& path, bool wait, Status& why) override {
    why = Status();
    const std::string host = paths_.host_path(path);
    // O_NOFOLLOW refuses a symbolic link as the last component. O_CLOEXEC matters for the lock: a
    // started program that inherited the descriptor would keep the lock held after we close ours.
    int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      why = failed(errno);
      return nullptr;
    }
    // Without wait, LOCK_NB makes a held lock fail at once with EWOULDBLOCK, reported as busy. A
    // signal that interrupts the wait only leads to another try.
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
      if (errno == EINTR) continue;
      why = errno == EWOULDBLOCK ? Status::busy("held by another process") : failed(errno);
      ::close(fd);
      return nullptr;
    }
    // The holder before may have removed the file as it let go: the lock
    // counts only while the name still stands for the locked file.
    struct stat held, named;
    // If another process removed the file while we waited, we now hold a lock on a nameless file,
    // and a third process could create and lock a new one under the same name. Inode and device
    // together tell whether the name still leads to ours.
    if (::fstat(fd, &held) == 0 &&
        (::lstat(host.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
         named.st_dev != held.st_dev)) {
      ::close(fd);
      // Starts over from the open, which creates the file again if the name is gone.
      return lock_file(path, wait, why);
    }
    return std::make_unique<HostFileLock>(fd);
  }

  std::vector<std::string> find_files(const std::string& dir, const std::string& pattern) override {
    std::vector<std::string> names;
    list_files(dir, pattern, names).ignore();  // a directory that cannot be read lists nothing
    return names;
  }

  Status list_files(const std::string& dir, const std::string& pattern,
                    std::vector<std::string>& names) override {
    std::string where = dir;
    std::string what = pattern;
    // A pattern that carries a directory of its own is taken apart here.
    std::size_t sep = what.find_last_of("\\/:");
    if (sep != std::string::npos) {
      const bool rooted = what[0] == '\\' || what[0] == '/' || (what.size() >= 2 && what[1] == ':');
      // With dir "C:\SRV", the pattern "NL\*.DAT" lists "*.DAT" in "C:\SRV\NL\". A rooted one such
      // as "D:\X\*.DAT" replaces dir altogether, and "D:*.DAT" splits after the colon and so means
      // the current directory of D:.
      if (rooted || where.empty()) {
        where = what.substr(0, sep + 1);
      } else {
        if (where.back() != '\\' && where.back() != '/') where += '\\';
        where += what.substr(0, sep + 1);
      }
      what.erase(0, sep + 1);
    }
    const std::string host = paths_.host_path(where.empty() ? "." : where);
    // Cleared before the first failure return, so that the caller does not take old names for
    // results.
    names.clear();
    if (host.empty()) return failed(ENOENT);
    if (!platform::list_plain_files(host, what, names)) return failed(errno);
    return Status();
  }

  std::time_t now() override { return fixed_now_ ? now_ : std::time(nullptr); }

  long process_id() override { return static_cast<long>(::getpid()); }
  bool process_running(long pid) override {
    // kill treats zero and negative numbers as process groups, so they are not passed on and count
    // as running.
    if (pid <= 0) return true;
    // Signal 0 tests for the process without sending anything. EPERM means that it exists but
    // belongs to someone else, so only ESRCH counts as gone.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
  }

  LocalTime local_time(std::time_t t) override {
    struct tm tm {};
    if (::localtime_r(&t, &tm) == nullptr) return {};
    return from_tm(tm);
  }

  LocalTime utc_time(std::time_t t) override {
    struct tm tm {};
    if (::gmtime_r(&t, &tm) == nullptr) return {};
    return from_tm(tm);
  }

  static LocalTime from_tm(const struct tm& tm) {
    LocalTime lt;
    lt.sec = tm.tm_sec;
    lt.min = tm.tm_min;
    lt.hour = tm.tm_hour;
    lt.mday = tm.tm_mday;
    lt.mon = tm.tm_mon;
    // tm_year counts from 1900, so 124 becomes 2024. The month is passed on as it is, from 0 for
    // January.
    lt.year = tm.tm_year + 1900;
    lt.wday = tm.tm_wday;
    lt.yday = tm.tm_yday;
    lt.isdst = tm.tm_isdst;
    return lt;
  }

  int run_program(const std::string& program, const std::vector<std::string>& args) override {
    // The program writes to the same places by itself, so text still buffered here would otherwise
    // come out after its output.
    Console(*out_).flush();
    Console(*err_).flush();
    // A plain word is left alone so that it can be looked up in PATH.
    std::string host_program = looks_like_program_path(program) ? paths_.host_path(program) : program;
    std::vector<std::string> host_args;
    host_args.reserve(args.size());
    for (const auto& a : args) {
      host_args.push_back(looks_like_program_path(a) ? paths_.host_path(a) : a);
    }
    // The empty directory means our own working directory, which change_dir does not move: it
    // changes only the state in paths_.
    return platform::run_host_program(host_program, host_args, {}, capture_);
  }

  Status make_directory(const std::string& path) override {
    const std::string host = paths_.host_path(path);
    if (host.empty()) return failed(ENOENT);
    if (::mkdir(host.c_str(), 0755) == 0) return Status();
    const int error = errno;
    struct stat st;
    // A directory that is already there counts as success, also through a link, since stat follows
    // it. Anything else under that name is reported as ENOTDIR.
    if (error == EEXIST && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status();
    return failed(error == EEXIST ? ENOTDIR : error);
  }

  // Only the parent is matched to the host; the last name is used exactly as written. With "NL"
  // present, "C:\SRV\Nl" makes a second directory on a case-sensitive file system, where
  // make_directory would settle for "NL".
  Status make_directory_named(const std::string& path) override {
    const std::size_t sep = path.find_last_of("\\/");
    // The name starts at 5 in "C:\A\NEW", at 2 in "D:NEW" and at 0 in "NEW". A trailing separator
    // leaves an empty name, which is_safe_name refuses.
    const std::size_t name_at = sep != std::string::npos ? sep + 1 : (path.size() >= 2 && path[1] == ':' ? 2 : 0);
    const std::string name = path.substr(name_at);
    if (!platform::is_safe_name(name)) return failed(EINVAL);
    std::string parent = path.substr(0, name_at);
    if (parent.empty()) parent = ".";
    const std::string parent_host = paths_.host_path(parent);
    if (parent_host.empty()) return failed(ENOENT);
    const std::string host = platform::host_join(parent_host, name);
    if (::mkdir(host.c_str(), 0755) == 0) return Status();
    const int error = errno;
    struct stat st;
    // Unlike make_directory this uses lstat, so a link to a directory does not pass for the
    // directory asked for.
    if (error == EEXIST && ::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status();
    return failed(error);
  }

  void pause(int milliseconds) override {
    if (milliseconds <= 0) return;
    // 1500 ms becomes 1 s and 500000000 ns; the nanosecond field must stay below one second.
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep stores the time that remains in left, so a signal does not start the whole pause
    // again.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  Status read_head(const std::string& path, std::size_t n, std::string& head) override {
    head.clear();
    const std::string host = paths_.host_path(path);
    // An unreachable path is not an error here: the caller gets an empty head and a good status.
    if (host.empty()) return Status::ok_status();
    return platform::read_file_head(host, n, head);
  }

  UnpackResult unpack_archive(const ArchiveFormat& format, const std::string& archive, const std::string& dir,
                              const std::string& pattern) override {
    const std::string a = paths_.host_path(archive);
    const std::string d = paths_.host_path(dir.empty() ? "." : dir);
    if (a.empty() || d.empty()) return UnpackResult::host_fault("no such drive: " + (a.empty() ? archive : dir));
    Console(*out_).flush();
    Console(*err_).flush();
    return format.unpack(archive_host(format), a, d, pattern);
  }

  Status clear_unpack_scratch(const std::string& dir, std::vector<std::string>* finished = nullptr) override {
    const std::string host = paths_.host_path(dir.empty() ? "." : dir);
    if (host.empty()) return Status::ok_status();  // no such drive: nothing can be there
    return platform::clear_unpack_leftovers(host, finished);
  }

  Status pack_archive(const ArchiveFormat& format, const std::string& archive, const std::vector<std::string>& files,
                      const PackRequest& how) override {
    const std::string a = paths_.host_path(archive);
    if (a.empty()) return Status::io_error("no such drive: " + archive);
    std::vector<std::string> host;
    for (const std::string& f : files) {
      // All names are converted before the packer starts, so a bad drive in the last one stops the
      // work before any of it is done.
      host.push_back(paths_.host_path(f));
      if (host.back().empty()) return Status::io_error("no such drive: " + f);
    }
    Console(*out_).flush();
    Console(*err_).flush();
    return format.pack(archive_host(format), a, host, how);
  }

  std::unique_ptr<Stream> open_stdin(Status& why) override {
    // The stream gets a descriptor of its own, so closing it leaves standard input open, and the
    // copy is not inherited by started programs.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    why = fd < 0 ? failed(errno) : Status();
    if (fd < 0) return nullptr;
    return std::make_unique<platform::FileStream>(fd, StreamMode::Binary, true, false, cpu_level_);
  }

  std::string make_scratch_directory(Status& why) override {
    why = Status();
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, because the directory becomes the root of a drive and roots
    // are absolute.
    std::string dir = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string made = platform::host_join(dir, "vorlix-check-XXXXXX");
    // mkdtemp writes the name it chose over the X characters in made, which therefore has to be a
    // writable string.
    if (::mkdtemp(made.data()) == nullptr) {
      why = Status::io_error("cannot make a directory in " + dir + " -- " + std::strerror(errno));
      return {};
    }
    const char letter = paths_.mount(made);
    if (letter == 0) {
      // Without a letter no program path could name the new directory, so it is removed again.
      platform::remove_tree(made);
      why = Status::busy("no free drive letter");
      return {};
    }
    return std::string(1, letter) + ":\\";
  }

  Status remove_scratch_directory(const std::string& path) override {
    if (path.size() < 2 || path[1] != ':' || path[0] == 'C' || path[0] == 'c')
      return Status::invalid("not a scratch directory: " + path);
    const std::string host = paths_.root(std::toupper(static_cast<unsigned char>(path[0])) - 'A');
    if (host.empty()) return failed(ENOENT);
    const bool removed = platform::remove_tree(host);
    // The letter is given back even when the removal failed. host is a copy, so the message can
    // still name the directory after the root is cleared.
    paths_.unmount(path[0]);
    return removed ? Status() : Status::io_error("something in " + host + " stays");
  }

  void set_lower_case_names(bool lower) override { paths_.set_lower_case_names(lower); }

  Stream& out() override { return *out_; }
  Stream& err() override { return *err_; }

  std::string host_path(const std::string& path) override { return paths_.host_path(path); }

  std::string given_path(const std::string& arg) override {
    if (arg.empty() || arg.find('\\') != std::string::npos || (arg.size() >= 2 && arg[1] == ':')) return arg;
    // This may mount the directory of arg as a new drive. If no program path can name it, arg is
    // returned unchanged.
    const std::string path = paths_.program_path(arg);
    return path.empty() ? arg : path;
  }

 private:
  // The failure of a host call, with the system's reason.
  static Status failed(int error) {
    // ENOENT gets a kind of its own, so that callers can tell a missing file from other failures.
    return error == ENOENT ? Status::not_found(std::strerror(error)) : Status::io_error(std::strerror(error));
  }

  HostPaths paths_;
  platform::ConsoleStream console_out_;
  platform::ConsoleStream console_err_;
  Stream* out_;
  Stream* err_;
  Stream* capture_;  // where outside programs write, when not our standard error
  // The programs that stand in for the formats' archivers, by letter.
  std::map<char, std::string> stand_ins_;

  ArchiveHost archive_host(const ArchiveFormat& format) const {
    ArchiveHost host;
    const auto it = stand_ins_.find(format.letter());
    // Without an entry for the letter, stand_in keeps its default value.
    if (it != stand_ins_.end()) host.stand_in = it->second;
    host.capture = capture_;
    host.diag = err_;
    return host;
  }
  bool fixed_now_ = false;
  std::time_t now_ = 0;
  CpuLevel cpu_level_ = CpuLevel::Baseline;
};

}  // namespace

// A null stream selects the console of this process. The choice for err also decides where started
// programs write, because capture_ is set from it.
std::unique_ptr<Env> make_posix_env(Stream* out, Stream* err) {
  return std::make_unique<PosixEnv>(out, err);
}

}  // namespace vx
