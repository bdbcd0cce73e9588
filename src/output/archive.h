#pragma once

#include <string>
#include <vector>

namespace vx {
class Env;
struct Run;
struct RunConfig;

// The first letter of an archive's extension: 'A' for ARC, 'Z' for ZIP.
char archive_letter(const RunConfig& cfg);

// 1 when an archive was made (path then names it), 0 when not archived.
int make_archive(Run& run, std::string& path, int kind);
// Runs an outside program with separate arguments, never through a shell.
int run_command(Env& env, const std::string& program, const std::vector<std::string>& args);

}  // namespace vx
