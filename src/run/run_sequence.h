#pragma once

#include <string>
#include <vector>

namespace vx {
class ConsoleLog;
class Env;
struct Run;

// The whole run; returns the exit status (a fatal abort is reported and its
// code returned).
int run_vorlix(Env& env, const std::vector<std::string>& args);

// The steps after the banner, for one Run; throws FatalAbort. Once the
// control file is read, the console log (if any) learns of the log file.
int run_steps(Run& run, const std::vector<std::string>& args, ConsoleLog* log = nullptr);

}  // namespace vx
