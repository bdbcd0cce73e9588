/*
 * Builds ZIP archives in memory through libarchive, reads them back into the same member list, and
 * can restate the compression method in finished bytes. Archives travel as std::string values, so
 * no temporary files are involved. The method change edits header fields only and leaves the
 * packed data as it was, so it belongs after packing.
 */
#include "support/zip_maker.h"

#include <archive.h>
#include <archive_entry.h>

namespace vx::test {
namespace {

// libarchive takes the return value as the number of bytes consumed, so returning len reports a
// full write.
la_ssize_t append(archive*, void* out, const void* buf, size_t len) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(buf), len);
  return static_cast<la_ssize_t>(len);
}

}  // namespace

std::string with_zip_method(std::string bytes, int method) {
  // Reads n bytes as a little-endian number, last byte first: 34 12 (hex) gives 0x1234.
  auto get = [&](std::size_t at, int n) {
    unsigned long v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return v;
  };
  auto put16 = [&](std::size_t at, unsigned v) {
    bytes.at(at) = static_cast<char>(v & 0xFF);
    bytes.at(at + 1) = static_cast<char>((v >> 8) & 0xFF);
  };
  // Searches from the back because the end record closes the archive, and member data could hold
  // the same four bytes earlier.
  const std::size_t end = bytes.rfind(std::string("PK\5\6", 4));
  if (end == std::string::npos) return bytes;
  const unsigned long entries = get(end + 10, 2);
  std::size_t at = get(end + 16, 4);
  for (unsigned long i = 0; i < entries && bytes.compare(at, 4, std::string("PK\1\2", 4)) == 0; ++i) {
    put16(at + 10, static_cast<unsigned>(method));
    // The central entry keeps its local header's offset at 42; the method sits at 8 there but at
    // 10 here.
    put16(get(at + 42, 4) + 8, static_cast<unsigned>(method));
    // Entries vary in length: a 5-byte name with no extra field or comment advances 46 + 5 = 51
    // bytes.
    at += 46 + get(at + 28, 2) + get(at + 30, 2) + get(at + 32, 2);
  }
  return bytes;
}

std::string make_zip(const std::vector<ZipMember>& members) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_zip_set_compression_deflate(a);
  // Keeps libarchive from padding the last block, so the bytes stop where the ZIP does.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open(a, &out, nullptr, append, nullptr);
  for (const ZipMember& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_mtime(e, 953251200, 0);
    switch (m.kind) {
      case ZipMember::File:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
        break;
      case ZipMember::Directory:
        archive_entry_set_filetype(e, AE_IFDIR);
        archive_entry_set_perm(e, 0755);
        break;
      case ZipMember::Symlink:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_perm(e, 0777);
        archive_entry_set_symlink(e, m.data.c_str());
        break;
      case ZipMember::Hardlink:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_hardlink(e, m.data.c_str());
        break;
    }
    archive_write_header(a, e);
    if (m.kind == ZipMember::File) archive_write_data(a, m.data.data(), m.data.size());
    archive_entry_free(e);
  }
  // Closing writes the central directory into out, so it must precede the return.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

std::vector<ZipMember> read_zip(const std::string& bytes) {
  std::vector<ZipMember> members;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  if (archive_read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK) {
    archive_read_free(a);
    return {ZipMember{}};
  }
  archive_entry* e = nullptr;
  int r;
  while ((r = archive_read_next_header(a, &e)) == ARCHIVE_OK) {
    ZipMember m;
    m.name = archive_entry_pathname(e);
    char buf[4096];
    la_ssize_t n;
    while ((n = archive_read_data(a, buf, sizeof buf)) > 0) m.data.append(buf, static_cast<std::size_t>(n));
    // A failed read replaces the header's ARCHIVE_OK, so the partial member is kept and the
    // unnamed marker follows it.
    if (n < 0) r = ARCHIVE_FATAL;
    members.push_back(std::move(m));
    if (r != ARCHIVE_OK) break;
  }
  if (r != ARCHIVE_EOF) members.push_back(ZipMember{});
  archive_read_free(a);
  return members;
}

}  // namespace vx::test
