// Stored-message files in the message directory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "config/run_config.h"

namespace vx {
struct Run;
class Stream;

inline constexpr int MSG_ATTR_PRIVATE = 0x0001;
inline constexpr int MSG_ATTR_CRASH = 0x0002;
inline constexpr int MSG_ATTR_FILE = 0x0010;
inline constexpr int MSG_ATTR_KILL = 0x0080;
inline constexpr int MSG_ATTR_LOCAL = 0x0100;
inline constexpr int MSG_ATTR_HOLD = 0x0200;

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
  std::unique_ptr<Stream> current;  // the open notification, if any
  std::string current_path;
  int groups = 0;
};

void init_messages(Run& run);
// A notification: returns the open body stream, or null when none is written.
Stream* open_message(Run& run, NetAddress& dest);
// The submission of a file: writes the whole message; true when written.
bool open_message(Run& run, NetAddress& dest, const std::string& attached_path);
// Finishes (status 0..2) or cancels (negative) the open notification; returns null.
Stream* close_message(Run& run, int status);
std::string message_path(const Run& run, unsigned number);

}  // namespace vx
