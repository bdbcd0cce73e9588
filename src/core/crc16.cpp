#include "core/crc16.h"

#include <cstring>

#include "platform/crc16_fold.h"

namespace vx {

std::uint16_t crc16_step(unsigned char byte, std::uint16_t crc) { return crc16_table_step(byte, crc); }

std::uint16_t crc16_text(const char* text, std::uint16_t crc) {
  return crc16_bytes(text, std::strlen(text), crc);
}

std::uint16_t crc16_bytes(const char* data, std::size_t len, std::uint16_t crc) {
  return crc16_fold(CpuLevel::Baseline, data, len, crc);
}

std::uint16_t crc16_bytes(CpuLevel level, const char* data, std::size_t len, std::uint16_t crc) {
  return crc16_fold(level, data, len, crc);
}

}  // namespace vx
