#include "output/archive_check.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <memory>

#include "platform/env.h"
#include "platform/stream.h"

namespace vx {

namespace {

constexpr int kArcMark = 0x1A;
constexpr std::size_t kNameField = 13;

// The member's name as stored (at most 12 characters) against the file's.
bool same_name(const std::string& stored, const std::string& wanted) {
  const std::string& a = stored;
  const std::string b = wanted.size() > kNameField - 1 && a.size() == kNameField - 1
                            ? wanted.substr(0, kNameField - 1)
                            : wanted;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Reads n bytes; false at the end of the data or on an error.
bool read_bytes(Stream& in, unsigned char* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const int c = in.getc();
    if (c < 0) return false;
    out[i] = static_cast<unsigned char>(c);
  }
  return true;
}

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

bool archive_holds(Env& env, const std::string& archive_path, const std::string& member_name,
                   long long size, std::string& why) {
  Status looked;
  const long long archive_size = env.file_size(archive_path, &looked);
  if (archive_size <= 0) {
    why = archive_size == 0 ? "it is empty" : "it cannot be read: " + looked.message();
    return false;
  }
  std::unique_ptr<Stream> in = env.open(archive_path, Access::Read, StreamMode::Binary, &looked);
  if (!in) {
    why = "it cannot be read: " + looked.message();
    return false;
  }
  if (in->getc() != kArcMark) return true;  // not an ARC archive: not looked into
  long long at = 0;  // where the member's mark is
  for (;;) {
    unsigned char method = 0;
    if (!read_bytes(*in, &method, 1)) break;
    if (method == 0) break;  // the end of the archive
    // name[13], compressed size, date, time, CRC, then (not in the oldest
    // kind of member) the original size.
    std::array<unsigned char, kNameField + 14> head{};
    const std::size_t head_size = method == 1 ? kNameField + 10 : kNameField + 14;
    if (!read_bytes(*in, head.data(), head_size)) break;
    const std::uint32_t stored = le32(head.data() + kNameField);
    const std::uint32_t original = method == 1 ? stored : le32(head.data() + kNameField + 10);
    std::string name(reinterpret_cast<const char*>(head.data()), kNameField);
    name.resize(name.find('\0') == std::string::npos ? kNameField : name.find('\0'));
    // The mark, the method and the header come before the data.
    const long long data_at = at + 2 + static_cast<long long>(head_size);
    const long long data_end = data_at + stored;
    if (data_end > archive_size) break;  // cut short
    if (same_name(name, member_name)) {
      if (static_cast<long long>(original) == size) return true;
      why = "it holds " + name + " with " + std::to_string(original) + " bytes, not " + std::to_string(size);
      return false;
    }
    if (!in->seek(data_end)) break;
    at = data_end;
    if (in->getc() != kArcMark) break;
  }
  if (in->error()) {
    why = "it cannot be read: " + in->error_text();
    return false;
  }
  why = "it does not hold " + member_name;
  return false;
}

}  // namespace vx
