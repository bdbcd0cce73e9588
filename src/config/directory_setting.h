// The directory statements: each stores a checked directory in its setting.
#pragma once

#include <string>

namespace vx {
class Env;
struct RunConfig;

// Stores the verified directory into the setting of the statement; false
// when the directory does not pass the checks or the statement sets none.
bool store_directory_setting(Env& env, RunConfig& cfg, const std::string& value, int statement);

}  // namespace vx
