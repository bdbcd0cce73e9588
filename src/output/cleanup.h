#pragma once

#include <array>
#include <string>

#include "platform/status.h"

namespace vx {
class Env;
struct RunConfig;

// Removes dir/name (a name with an extension), dir/name.ext, or every
// dir/name.* of a generic name; a file that cannot go is a failure that
// ends the run.
Status remove_files(Env& env, const std::string& dir, const std::string& name, const std::string& ext);
// Removes the difference files and archives of earlier issues, with their
// lines in the outbound; one that stays is a failure that ends the run.
Status remove_old_generations(Env& env, const RunConfig& cfg, const std::array<std::string, 4>& day_numbers);

}  // namespace vx
