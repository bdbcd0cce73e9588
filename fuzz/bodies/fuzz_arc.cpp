// An ARC archive read as the archive check reads it after the archiver has
// made one. The first bytes of
// the input give the member looked for: its size (4 bytes) and the length of
// its name (1 byte), then the name; the rest is the archive. What must hold:
// the check agrees with a plain walk over the bytes, every member it accepts
// lies inside the archive, and a refusal says why.
#include <string>
#include <string_view>

#include "fuzz/bodies/fuzz_bodies.h"
#include "platform/arc_format.h"

namespace vx::fuzz {

namespace {

unsigned long arc_le32(std::string_view b, std::size_t at) {
  return static_cast<unsigned long>(static_cast<unsigned char>(b[at])) |
         static_cast<unsigned long>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<unsigned long>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<unsigned long>(static_cast<unsigned char>(b[at + 3])) << 24;
}

char arc_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool arc_same_name(std::string stored, std::string wanted) {
  if (stored.size() == 12 && wanted.size() > 12) wanted.resize(12);
  if (stored.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (arc_upper(stored[i]) != arc_upper(wanted[i])) return false;
  return true;
}

// The plain walk: 1 when the first member of the name has the size, 0 when
// it has another, -1 when no whole member has the name. end_of_member gets
// where the member found ends.
int arc_reference(std::string_view b, const std::string& wanted, unsigned long size,
                  std::size_t& end_of_member) {
  if (b.empty() || b[0] != 0x1A) return 1;  // not ARC: only required to be there
  std::size_t at = 1;
  while (at < b.size() && b[at] != 0) {
    const bool oldest = b[at] == 1;
    const std::size_t head = oldest ? 23 : 27;
    if (b.size() - at - 1 < head) return -1;
    const std::size_t h = at + 1;
    const unsigned long stored = arc_le32(b, h + 13);
    const unsigned long original = oldest ? stored : arc_le32(b, h + 23);
    const std::string name(b.substr(h, 13).substr(0, b.substr(h, 13).find('\0')));
    const unsigned long long data_end = h + head + static_cast<unsigned long long>(stored);
    if (data_end > b.size()) return -1;
    if (arc_same_name(name, wanted)) {
      end_of_member = static_cast<std::size_t>(data_end);
      return original == size ? 1 : 0;
    }
    at = static_cast<std::size_t>(data_end);
    if (at >= b.size() || b[at] != 0x1A) return -1;
    ++at;
  }
  return -1;
}

}  // namespace

std::string check_arc_input(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return "";
  const unsigned long member_size = arc_le32(std::string_view(reinterpret_cast<const char*>(data), 4), 0);
  const std::size_t name_length = data[4] % 16;
  if (size < 5 + name_length) return "";
  const std::string name(reinterpret_cast<const char*>(data + 5), name_length);
  const std::string archive(reinterpret_cast<const char*>(data + 5 + name_length), size - 5 - name_length);

  const Status held = platform::arc_holds_member(archive, name, static_cast<long long>(member_size));
  const bool holds = held.ok();
  const std::string& why = held.message();
  if (archive.empty()) return holds || why.empty() ? "an empty archive was taken" : "";
  std::size_t member_end = 0;
  const int expected = arc_reference(archive, name, member_size, member_end);
  if (holds != (expected == 1))
    return std::string("the check says the archive ") + (holds ? "holds" : "does not hold") + " the member, the walk " +
           std::to_string(expected);
  if (!holds && why.empty()) return "a refusal without a reason";
  if (holds && member_end > archive.size()) return "the member taken lies beyond the archive";
  return "";
}

}  // namespace vx::fuzz
