// What hatching the issue into file echoes needs from the configuration.
#pragma once

#include "platform/stream.h"

namespace vx {
struct RunConfig;

// HATCH needs HATCHTO, HATCHTO an OUTBOUND, and the TIC files the own
// address with its zone; the hub's zone is completed from the own one.
// Prints each fault to err; false after any.
bool check_hatching(RunConfig& cfg, Console err);

}  // namespace vx
