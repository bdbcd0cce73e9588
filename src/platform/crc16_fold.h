// The CRC-16 of a block (polynomial 0x1021, augmented form): by tables
// eight bytes at a time, or by carry-less multiplication sixteen bytes at a
// time where the run's level allows. Both give the same register.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cpu_level.h"

namespace vx {

std::uint16_t crc16_fold(CpuLevel level, const char* data, std::size_t len, std::uint16_t crc);
// One byte by the classic table.
std::uint16_t crc16_table_step(unsigned char byte, std::uint16_t crc);

}  // namespace vx
