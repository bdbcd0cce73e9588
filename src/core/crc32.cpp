#include "core/crc32.h"

#include <zlib.h>

namespace vx {

std::uint32_t crc32_step(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
  // zlib takes its length as a uInt: a larger piece goes in parts.
  while (count > 0) {
    const uInt part = count > 0x40000000u ? 0x40000000u : static_cast<uInt>(count);
    crc = static_cast<std::uint32_t>(::crc32(crc, bytes, part));
    bytes += part;
    count -= part;
  }
  return crc;
}

}  // namespace vx
