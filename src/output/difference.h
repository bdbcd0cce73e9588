#pragma once

#include <string>

namespace vx {
struct Run;

inline constexpr int DIFF_NONE = 0;
inline constexpr int DIFF_REPLACES_LIST = 1;
inline constexpr int DIFF_NAMED_OUTDIFF = 2;

// Makes the difference file of the new list named by list_path against the
// previous issue; returns the result flags (list_path names the difference
// file afterwards when DIFF_REPLACES_LIST is set).
int make_difference(Run& run, std::string& list_path);

}  // namespace vx
