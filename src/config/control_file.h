#pragma once

namespace vx {
struct Run;
class Stream;

// Reads the statements into the configuration; returns CONTROL_END_EOF,
// CONTROL_END_DATA or CONTROL_END_FILES. Errors end the run (255).
int read_control_file(Run& run, Stream& control);

}  // namespace vx
