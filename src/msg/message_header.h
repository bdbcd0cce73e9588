// The stored message's header: its fields and their 190 bytes on disk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx {

inline constexpr std::size_t kMessageHeaderSize = 190;
inline constexpr std::size_t kSubjectChars = 71;  // the subject field holds 72 bytes

struct MessageHeader {
  std::string from = "Vorlix";      // 36 bytes
  std::string to = "Coordinator";   // 36 bytes
  std::string subject;              // 72 bytes (71 characters)
  std::string date;                 // 20 bytes
  std::uint16_t times_read = 0, dest_node = 0, orig_node = 0, cost = 0, orig_net = 0,
                dest_net = 0, reply = 0, attribute = 0, next_reply = 0;
  // The 190 bytes, field by field, little-endian.
  std::array<unsigned char, kMessageHeaderSize> serialize() const;
};

}  // namespace vx
