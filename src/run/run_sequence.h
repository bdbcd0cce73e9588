#pragma once

#include <string>
#include <vector>

namespace vx {
class Env;
struct Run;

// The whole run; returns the exit status (a fatal abort is reported and its
// code returned).
int run_vorlix(Env& env, const std::vector<std::string>& args);

// The steps after the banner, for one Run; throws FatalAbort.
int run_steps(Run& run, const std::vector<std::string>& args);

}  // namespace vx
