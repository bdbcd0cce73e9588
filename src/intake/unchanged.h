#pragma once

#include <string>

#include "platform/status.h"

namespace vx {
class Env;
struct RunConfig;
struct RunState;

// What became of the new list.
enum class NewList {
  Unchanged,  // it equals the previous issue, and has been dropped
  Placed,     // it now stands under its final name in list_path
};

// A file that cannot be opened, read, renamed or removed here is a failure
// that ends the run (254).
Result<NewList> compare_with_previous_output(Env& env, const RunConfig& cfg, RunState& st, std::string& list_path,
                                             std::string& outfile_ext);

}  // namespace vx
