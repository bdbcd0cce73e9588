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

// vorlix --check [--kind LEVEL] [--set 'STATEMENT']... FILE...: args are those
// after --check. Each fault is printed "FILE:LINE: message" with the line
// after it. Returns 0 clean, 1 entries would be refused, 2 a file would be
// rejected whole, 254 a file could not be read, 255 a usage or statement error.
int check_segments(Env& env, const std::vector<std::string>& args);

}  // namespace vx
