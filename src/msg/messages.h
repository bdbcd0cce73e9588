// Stored-message files in the message directory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "msg/message_state.h"
#include "core/run_config.h"
#include "core/run_summary.h"
#include "platform/status.h"

namespace vx {
class Env;
class Stream;

inline constexpr int MSG_ATTR_PRIVATE = 0x0001;
inline constexpr int MSG_ATTR_CRASH = 0x0002;
inline constexpr int MSG_ATTR_FILE = 0x0010;
inline constexpr int MSG_ATTR_KILL = 0x0080;
inline constexpr int MSG_ATTR_LOCAL = 0x0100;
inline constexpr int MSG_ATTR_HOLD = 0x0200;

// The writer made ready for the run: the header's date and origin, and the
// number of the latest message in the message directory of cfg. A failure
// (254) when that directory is there and cannot be read.
Status init_messages(Env& env, const RunConfig& cfg, MessageWriter& writer);

// A notification of the file file_name (its subject) to the groups
// notify_flags ask for: returns the open body stream, or null when none is
// written; a failure (254) when the message file cannot be created.
Result<Stream*> open_message(Env& env, const RunConfig& cfg, MessageWriter& writer, NetAddress& dest,
                             const std::string& file_name, int notify_flags);

// The submission of a file: writes the whole message and notes it in the
// run's record; true when written, false when no message is to be (or can
// be) written; a failure (254) when one cannot be created or put in place.
Result<bool> open_message(Env& env, const RunConfig& cfg, MessageWriter& writer, RunSummary& summary,
                          NetAddress& dest, const std::string& attached_path);

// Finishes the open notification, its subject and groups by the file's
// severity, and notes it in the run's record; a failure (254) when it cannot
// be written whole.
Status close_message(Env& env, MessageWriter& writer, RunSummary& summary, Severity severity);

// Drops the open notification unsent: the next message takes its number.
void cancel_message(MessageWriter& writer);
std::string message_path(const RunConfig& cfg, unsigned number);

}  // namespace vx
