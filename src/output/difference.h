#pragma once

#include <string>

#include "platform/status.h"

namespace vx {
class Env;
struct RunConfig;
struct RunState;

inline constexpr int DIFF_NONE = 0;
inline constexpr int DIFF_REPLACES_LIST = 1;
inline constexpr int DIFF_NAMED_OUTDIFF = 2;

// Makes the difference file of the new list named by list_path against the
// previous issue; returns the result flags (list_path names the difference
// file afterwards when DIFF_REPLACES_LIST is set). A list that cannot be
// read, or a difference file that cannot be written, is a failure that ends
// the run.
Result<int> make_difference(Env& env, const RunConfig& cfg, const RunState& st, std::string& list_path);

}  // namespace vx
