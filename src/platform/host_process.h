// Running host programs: never through a shell, each argument handed over as
// it is.
#pragma once

#include <string>
#include <vector>

namespace vx {
class Stream;
}

namespace vx::platform {

inline constexpr int STATUS_NOT_STARTED = 127;

// Runs program (looked up in PATH when it has no slash) with args, in the
// host directory cwd (empty: ours), and waits for it. Its standard input is
// /dev/null; its standard output and error both go to our standard error, or
// into capture when one is given. Returns its exit status, 128 + the signal
// when a signal ended it, STATUS_NOT_STARTED when it could not be started.
// A file_limit above 0 holds every file the program writes to that many
// bytes (a write beyond it ends the program). A temp_dir that is not empty
// becomes the program's TMPDIR (its temporary files then stay on the file
// system of the files it makes, and in a directory a later run looks at).
int run_host_program(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, Stream* capture, long long file_limit = 0,
                     const std::string& temp_dir = {});

}  // namespace vx::platform
