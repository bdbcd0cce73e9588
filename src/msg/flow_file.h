// Sending a file through a Binkley-style outbound: a line in the flow file
// of the destination node, for the mailer to pick up.
#pragma once

#include <string>

#include "core/run_config.h"

namespace vx {
struct Run;

// The flow file for dest in the outbound of the default zone own_zone: the
// outbound itself for that zone, OUTBOUND.zzz (three hex digits) for another
// one; the name is net and node in four hex digits each, the extension the
// flavour of the send flags (CRASH .clo, HOLD .hlo, otherwise .flo).
std::string flow_file_path(const std::string& outbound, int own_zone, const NetAddress& dest,
                           int send_flags);

// Queues file_path (a program path) for dest in the outbound: its host path
// is appended to the flow file under an exclusive lock, unless a line already
// names it. The file is not marked for deletion. Ends the run when the flow
// file cannot be written.
void queue_in_outbound(Run& run, const NetAddress& dest, const std::string& file_path);

}  // namespace vx
