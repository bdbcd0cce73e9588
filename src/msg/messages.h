// Stored-message files in the message directory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "msg/message_state.h"
#include "core/run_config.h"

namespace vx {
struct Run;
class Stream;

inline constexpr int MSG_ATTR_PRIVATE = 0x0001;
inline constexpr int MSG_ATTR_CRASH = 0x0002;
inline constexpr int MSG_ATTR_FILE = 0x0010;
inline constexpr int MSG_ATTR_KILL = 0x0080;
inline constexpr int MSG_ATTR_LOCAL = 0x0100;
inline constexpr int MSG_ATTR_HOLD = 0x0200;

void init_messages(Run& run);
// A notification: returns the open body stream, or null when none is written.
Stream* open_message(Run& run, NetAddress& dest);
// The submission of a file: writes the whole message; true when written.
bool open_message(Run& run, NetAddress& dest, const std::string& attached_path);
// Finishes the open notification, its subject and groups by the file's
// severity; returns null.
Stream* close_message(Run& run, Severity severity);
// Drops the open notification unsent: the next message takes its number.
void cancel_message(Run& run);
std::string message_path(const RunConfig& cfg, unsigned number);

}  // namespace vx
