// The message writer's run-wide state: the header template, the number of
// the latest message and the notification being written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/run_config.h"
#include "fileutil/staged_file.h"
#include "platform/stream.h"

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

struct MessageWriter {
  MessageHeader header;
  unsigned message_number = 0;
  StagedFile current;  // the open notification, if any, under its final name
  NetAddress current_dest;  // the recipient of the message being written
  int groups = 0;
};

}  // namespace vx
