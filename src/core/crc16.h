// The list's CRC-16.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// CRC-16, polynomial 0x1021, augmented form (equals CRC-16/XMODEM once two
// zero bytes have been fed).
std::uint16_t crc16_step(unsigned char byte, std::uint16_t crc);
std::uint16_t crc16_text(const char* text, std::uint16_t crc);
std::uint16_t crc16_bytes(const char* data, std::size_t len, std::uint16_t crc);

}  // namespace vx
