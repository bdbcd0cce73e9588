// The ARC format (arc_format.cpp): archives made and unpacked by the
// outside archiver "arc", or by a program that stands in for it.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace vx {
class ArchiveFormat;
}

namespace vx::platform {

const ArchiveFormat& arc_format();

// True when the host file archive holds a member named member_name (letter
// case ignored, cut to the 12 characters a member name has) of size bytes,
// whole. An ARC archive is read member by member; an archive of another
// kind (its first byte not 0x1A) is only required to be there and not
// empty. A refusal (invalid) says why it does not.
Status arc_archive_holds(const std::string& archive, const std::string& member_name, long long size);
// The same for the bytes of an archive.
Status arc_holds_member(std::string_view bytes, const std::string& member_name, long long size);

}  // namespace vx::platform
