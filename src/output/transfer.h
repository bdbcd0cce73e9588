#pragma once

#include <string>

#include "platform/status.h"

namespace vx {
class Env;

// Whether transfer_file leaves the source where it was.
enum class Transfer { Move, Copy };

// Moves or copies source into dest_dir under dest_name; a generic dest_name
// takes day_number (this issue's) as extension. A failure is returned (it
// ends the run).
Status transfer_file(Env& env, const std::string& day_number, Transfer how, const std::string& source,
                     const std::string& dest_dir, const std::string& dest_name);

// The name a file is kept under: a generic name (no extension) takes this
// issue's day number as its extension.
std::string dated_name(const std::string& name, const std::string& day_number);

// A name under which a file can be moved into dir beside what is there:
// dest_name as transfer_file completes it (a generic one with this issue's
// day number) when no entry has that name, otherwise that name followed by
// ".1", ".2", ... up to ".999", the first that is free. Nothing in the
// bad-file directory is replaced so. None free is a failure that ends the
// run (254).
Result<std::string> free_name_in(Env& env, const std::string& day_number, const std::string& dir,
                                 const std::string& dest_name);

}  // namespace vx
