/*
 * Starts a program with fork and execve, waits for it to end and returns its exit status and
 * captured output. Argument and environment arrays are built before the fork, so the child only
 * redirects, changes directory and executes. The output files are read after waitpid, when the
 * child has finished writing.
 */
#include "support/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/temp_dir.h"

extern char** environ;

namespace vx::test {

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const std::map<std::string, std::string>& env,
                          const std::string& stdin_path) {
  // Output goes to temporary files, so large outputs cannot block the child.
  char out_name[] = "/tmp/vorlix-out-XXXXXX";
  char err_name[] = "/tmp/vorlix-err-XXXXXX";
  int out_fd = ::mkstemp(out_name);
  int err_fd = ::mkstemp(err_name);
  if (out_fd < 0 || err_fd < 0) throw std::runtime_error("mkstemp failed");

  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    std::string key = entry.substr(0, entry.find('='));
    // Variables the caller overrides are left out here, so no name appears twice in the child's
    // environment.
    if (env.count(key) == 0) env_strings.push_back(entry);
  }
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // These pointers lead into env_strings, which must not grow from here on: growth could move the
  // strings.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings;
  argv_strings.push_back(program);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    // Opened before the chdir, so a relative stdin_path counts from the test's directory, while a
    // relative program counts from cwd. Statuses 125, 126 and 127 tell a failed stdin, chdir and
    // execve apart. _exit keeps the child from flushing stdio buffers copied from the test.
    if (!stdin_path.empty()) {
      const int in_fd = ::open(stdin_path.c_str(), O_RDONLY);
      if (in_fd < 0 || ::dup2(in_fd, 0) < 0) ::_exit(125);
    }
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ::close(out_fd);
  ::close(err_fd);
  ProcessResult r;
  // A death by signal is reported as shells do it: signal 9 gives 137.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = read_file(out_name);
  r.err = read_file(err_name);
  ::unlink(out_name);
  ::unlink(err_name);
  return r;
}

// The program built beside the tests, or the one VORLIX_TEST_BINARY names
// (`make test` runs the end-to-end tests once more against the optimised
// release program).
std::string vorlix_binary() {
  const char* other = std::getenv("VORLIX_TEST_BINARY");
  return other != nullptr && *other != '\0' ? std::string(other) : std::string(VORLIX_BINARY);
}

}  // namespace vx::test
