#pragma once

#include "core/run_config.h"

namespace vx {
class Env;

// Whether the configuration the statements made is usable, for statements
// that ended at end: each reason why not is printed. Completes what the
// statements left to be found (the master and output directories, the own
// address from the MAKE number, the zones of the submission and hatching
// addresses).
bool check_configuration(Env& env, RunConfig& cfg, ControlEnd end);

}  // namespace vx
