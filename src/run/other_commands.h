// The commands besides a run: --help (-h), --version and --check.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx {
class Env;

// Carries out --help, -h or --version (anywhere among the arguments) or
// --check (the first argument) and returns the exit status; nothing when the
// arguments ask for a run.
std::optional<int> run_other_command(Env& env, const std::vector<std::string>& args);

}  // namespace vx
