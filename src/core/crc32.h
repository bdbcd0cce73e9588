// CRC-32 as zip and the TIC files of file echoes compute it (the
// reflected polynomial 0xEDB88320, starting and finished with all bits set).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// The CRC of the bytes so far, carried on over the next ones; 0 to start.
std::uint32_t crc32_step(std::uint32_t crc, const unsigned char* bytes, std::size_t count);

}  // namespace vx
