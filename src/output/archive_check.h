// Checking an archive after the archiver has made it: some archivers report
// success after a failed write, and an archive that does not hold the file
// must not be sent.
#pragma once

#include <string>

namespace vx {
class Env;

// True when the archive at archive_path holds a member named member_name
// (letter case ignored) of size bytes, whole. An ARC archive is read member
// by member; an archive of another kind (its first byte not 0x1A) is only
// required to be there and not empty. why gets the reason of a false.
bool archive_holds(Env& env, const std::string& archive_path, const std::string& member_name,
                   long long size, std::string& why);

}  // namespace vx
