#pragma once

#include <string>

namespace vx {
struct Run;

// Whether transfer_file leaves the source where it was.
enum class Transfer { Move, Copy };

// Moves or copies source into dest_dir under dest_name; a generic dest_name
// takes this day number as extension.
void transfer_file(Run& run, Transfer how, const std::string& source, const std::string& dest_dir,
                   const std::string& dest_name);

// A name under which a file can be moved into dir beside what is there:
// dest_name as transfer_file completes it (a generic one with this issue's
// day number) when no entry has that name, otherwise that name followed by
// ".1", ".2", ... up to ".999", the first that is free. Nothing in the
// bad-file directory is replaced so. Ends the run (254) when none is free.
std::string free_name_in(Run& run, const std::string& dir, const std::string& dest_name);

}  // namespace vx
