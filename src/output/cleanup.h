#pragma once

#include <string>

namespace vx {
struct Run;

void remove_files(Run& run, const std::string& dir, const std::string& name, const std::string& ext);
void remove_old_generations(Run& run);

}  // namespace vx
