// vorlix --check: segment files checked as a run checks submitted ones.
#pragma once

#include <string>
#include <vector>

namespace vx {
class Env;

// vorlix --check [--kind LEVEL] [--set 'STATEMENT']... FILE...: args are those
// after --check. Each fault is printed "FILE:LINE: message" with the line
// after it. Returns 0 clean, 1 entries would be refused, 2 a file would be
// rejected whole, 254 a file could not be read, 255 a usage or statement error.
int check_segments(Env& env, const std::vector<std::string>& args);

}  // namespace vx
