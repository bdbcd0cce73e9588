// ZIP archives made for tests, with members a careful packer would never
// write (directory parts, "../", absolute names, links, names twice).
#pragma once

#include <string>
#include <vector>

namespace vx::test {

struct ZipMember {
  enum Kind { File, Directory, Symlink, Hardlink };
  std::string name;
  std::string data;  // the content, or the link's target
  Kind kind = File;
};

// The bytes of a ZIP archive (deflated members) holding the members in order.
std::string make_zip(const std::vector<ZipMember>& members);

// The archive's bytes with every member's compression method (in its local
// header and in the central directory) stated as method: a member packed
// with a method this program does not unpack, without needing a packer
// that writes it.
std::string with_zip_method(std::string bytes, int method);

// The members of a ZIP archive's bytes as libarchive reads them (plain files
// with their content); empty names mark an archive that cannot be read.
std::vector<ZipMember> read_zip(const std::string& bytes);

}  // namespace vx::test
