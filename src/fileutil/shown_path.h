// How paths are shown to the coordinator: on the console, in the log, in the
// comments log and in message bodies a file is named by its host path, with
// the letter case it has on disk, never by the program's own path form.
#pragma once

#include <string>

namespace vx {
class Env;

// The host path of a program path ("C:\SRV\NL\UPLOADS\NET931.TXT" is shown
// as "/srv/nl/uploads/net931.txt"); a file that does not exist yet is shown
// under the name it will be made with. A path that maps to no host file is
// shown as it is.
std::string shown_path(Env& env, const std::string& path);

// The name part of shown_path: a bare file name as it is on disk.
std::string shown_name(Env& env, const std::string& path);

// What keeps path from being used as a directory: "does not exist", "is not
// a directory", "permission denied" or the host's own reason.
std::string directory_fault(Env& env, const std::string& path);

}  // namespace vx
