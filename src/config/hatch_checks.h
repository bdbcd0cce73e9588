// What hatching the issue into file echoes needs from the configuration.
#pragma once

namespace vx {
struct Run;

// HATCH needs HATCHTO, HATCHTO an OUTBOUND, and the TIC files the own
// address with its zone; the hub's zone is completed from the own one.
// Prints each fault; 0 or -1.
int check_hatching(Run& run);

}  // namespace vx
