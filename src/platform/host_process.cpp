/*
 * Starts one host program with posix_spawnp and waits for it to end. run_host_program prepares the
 * argument and environment lists, then the file actions that set the child's descriptors and
 * directory, and lowers its own file size limit around the spawn. Captured output is read to its
 * end before the exit status is collected. A program that itself exits with 127 cannot be told
 * from one that was not started.
 */
#include "platform/host_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/stream.h"

extern char** environ;

namespace vx::platform {
namespace {

// Owns a posix_spawn_file_actions_t.
class FileActions {
 public:
  FileActions() { ok_ = ::posix_spawn_file_actions_init(&fa_) == 0; }
  ~FileActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&fa_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &fa_; }
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }

 private:
  posix_spawn_file_actions_t fa_;
  bool ok_ = false;
};

void close_fd(int& fd) {
  // The write end of the pipe must go, or the read below never sees its
  // end: a close that reports an error is tried once more (a descriptor
  // that is gone already then just gives EBADF).
  if (fd >= 0 && ::close(fd) != 0 && errno != EBADF) ::close(fd);
  fd = -1;
}

}  // namespace

int run_host_program(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, Stream* capture, long long file_limit,
                     const std::string& temp_dir) {
  if (program.empty()) return STATUS_NOT_STARTED;
  std::vector<std::string> strings;
  strings.reserve(args.size() + 1);
  strings.push_back(program);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into strings, so it must be complete before this loop and outlive the spawn;
  // env_strings follows the same rule.
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  std::vector<char*> envp;
  if (!temp_dir.empty()) {
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "TMPDIR=", 7) != 0) env_strings.emplace_back(*e);
    env_strings.push_back("TMPDIR=" + temp_dir);
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
  }

  int pipe_fds[2] = {-1, -1};
  // O_CLOEXEC keeps the child from inheriting the original pipe ends; the copies that dup2 makes
  // on 1 and 2 stay open across the exec.
  if (capture != nullptr && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return STATUS_NOT_STARTED;
  FileActions fa;
  if (fa.ok()) {
    bool ok = ::posix_spawn_file_actions_addopen(fa.get(), 0, "/dev/null", O_RDONLY, 0) == 0;
    if (capture != nullptr) {
      ok = ok && ::posix_spawn_file_actions_adddup2(fa.get(), pipe_fds[1], 1) == 0 &&
           ::posix_spawn_file_actions_adddup2(fa.get(), pipe_fds[1], 2) == 0;
    } else {
      ok = ok && ::posix_spawn_file_actions_adddup2(fa.get(), 2, 1) == 0;
    }
    if (!cwd.empty()) {
      ok = ok && ::posix_spawn_file_actions_addchdir_np(fa.get(), cwd.c_str()) == 0;
    }
    if (!ok) fa.fail();
  }
  pid_t pid = -1;
  // The child inherits the file size limit; ours is put back at once (the
  // program is single-threaded and writes nothing in between).
  struct rlimit saved {};
  const bool limited = file_limit > 0 && ::getrlimit(RLIMIT_FSIZE, &saved) == 0;
  if (limited) {
    struct rlimit lower = saved;
    const rlim_t wanted = static_cast<rlim_t>(file_limit);
    // The limit is only ever lowered: with a soft limit of 1000 and 5000 wanted, 1000 stays. The
    // hard limit is untouched, so the saved soft limit can be restored.
    if (lower.rlim_cur == RLIM_INFINITY || lower.rlim_cur > wanted) lower.rlim_cur = wanted;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  // posix_spawnp returns an error number instead of setting errno; -1 stands for file actions that
  // could not be prepared.
  int rc = fa.ok() ? ::posix_spawnp(&pid, program.c_str(), fa.get(), nullptr, argv.data(),
                                   envp.empty() ? environ : envp.data())
                   : -1;
  if (limited) ::setrlimit(RLIMIT_FSIZE, &saved);
  close_fd(pipe_fds[1]);
  if (rc != 0) {
    close_fd(pipe_fds[0]);
    return STATUS_NOT_STARTED;
  }
  if (capture != nullptr) {
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // The end comes only when every copy of the write end is closed, so a process the child
      // leaves behind with its output open prolongs this loop.
      if (n <= 0) break;
      Console(*capture).puts(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    close_fd(pipe_fds[0]);
  }
  // Waiting comes after reading, since a child blocked on a full pipe would never exit.
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return STATUS_NOT_STARTED;
  }
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  // A program ended by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return STATUS_NOT_STARTED;
}

}  // namespace vx::platform
