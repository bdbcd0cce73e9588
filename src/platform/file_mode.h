// The permissions of the files the program publishes.
#pragma once

#include <string>

namespace vx::platform {

// Gives a plain file (never through a symbolic link) the permissions that a
// file created by this process gets: 0666 less the umask. For files that
// another program made under its own, narrower permissions (the archiver's
// private temporary file renamed into place). False when it cannot.
bool give_usual_mode(const std::string& host_path);

// 0666 less the umask: the permissions of a file created by this process.
unsigned usual_file_mode();

}  // namespace vx::platform
