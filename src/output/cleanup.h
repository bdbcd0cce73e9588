/*
 * Removes output files by name or day number, aborting when removal fails.
 */
#pragma once

#include <string>

namespace vx {
class Env;
struct Run;

void remove_files(Env& env, const std::string& dir, const std::string& name, const std::string& ext);
void remove_old_generations(Run& run);

}  // namespace vx
