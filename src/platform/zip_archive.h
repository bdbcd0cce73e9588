// ZIP archives, read and written in process (libarchive), on host paths.
//
// Unpacking keeps the rules of every format (platform/unpack_area.h): the
// members are written into a fresh private directory below the receiving
// directory, and from there move into it; nothing is written elsewhere.
// An archive is unpacked whole or not at all: an archive that is damaged,
// holds too many members, unpacks to too many bytes, is packed more tightly
// than text can be, holds one name twice (letter case ignored), holds no
// file, holds a member that is not a plain file with a bare name of the
// pattern (a directory, a link, "sub/NAME.123", "OTHER.123"), or holds one
// packed with a method not unpacked here (Deflate64, for one) leaves
// nothing behind.
#pragma once

#include <string>
#include <vector>

namespace vx {
class ArchiveFormat;
}

namespace vx::platform {

// The ZIP format (ARCHIVER ZIP, letter Z), known by its first bytes.
const ArchiveFormat& zip_format();

struct ZipLimits {
  int max_members = 64;                       // entries of every kind
  long long max_bytes = 64LL * 1024 * 1024;   // unpacked, all members together
  long long ratio = 100;                      // unpacked bytes per archive byte
  long long ratio_floor = 64 * 1024;          // this much may always be unpacked
};

// Unpacks the ZIP archive into the host directory dir; every member must
// match the file-name pattern ("NAME.*", letter case ignored). Empty on
// success, otherwise a sentence that tells the submitter why it was not
// unpacked (naming the member or the method it refuses). When this host is
// to blame (a read or write error, no room, a directory that cannot be made
// or read) rather than the archive, *host_fault gets the reason, and the
// archive must not be held against the submitter.
std::string unpack_zip(const std::string& archive, const std::string& dir, const std::string& pattern,
                       const ZipLimits& limits = {}, std::string* host_fault = nullptr);

// Writes a ZIP archive that holds the host files under their own names and
// replaces archive with it once it is complete on disk and reads back equal
// to the files; with move the files are removed after that. Empty on
// success, otherwise what went wrong.
std::string pack_zip(const std::string& archive, const std::vector<std::string>& files, bool move);
// The archive being packed is made beside it under a temporary name that
// begins so (what a stopped run leaves of one), and a wildcard pattern of it.
inline constexpr const char* kZipTempPrefix = ".vorlix-zip-";
inline constexpr const char* kZipTempPattern = ".vorlix-zip-*";

}  // namespace vx::platform
