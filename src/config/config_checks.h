#pragma once

namespace vx {
struct Run;

// r unchanged when the configuration is usable, else -1.
int check_configuration(Run& run, int r);

}  // namespace vx
