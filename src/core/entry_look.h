// What a path names, for the steps whose choice depends on it: a look that
// fails for a fault of this host is not taken for "nothing there" (an
// older file would stand in for a newer one, or a step be passed over).
#pragma once

#include <string>

#include "platform/env.h"
#include "platform/status.h"

namespace vx {

// What stands at path (nothing there is a status too), or the failure (254)
// of a look that could not be made, with its reason.
Result<FileStatus> status_at(Env& env, const std::string& path);

// The kind of entry at path (a symbolic link counts as what it points to),
// or the failure (254) of a look that could not be made, with its reason.
Result<EntryType> look_at(Env& env, const std::string& path);

}  // namespace vx
