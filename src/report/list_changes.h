// The entries added, removed and changed against last week's issue, found
// by the comparison that makes the difference file.
#pragma once

#include <string>

#include "core/run_summary.h"

namespace vx {
class Env;
struct RunConfig;
struct RunState;

// At most this many changes are kept for the page.
inline constexpr std::size_t kMaxListChanges = 1000;

// Compares the list at new_path with the issue at old_path; changes stays
// not compared when old_path cannot be opened. zone and net are the place
// of the lists' first entries (the own address).
ListChanges compare_issues(Env& env, const std::string& old_path, const std::string& new_path,
                           int zone, int net);

// For the report: the new list of st (still under its temporary name)
// against last week's issue, for the run's summary.
ListChanges collect_list_changes(Env& env, const RunConfig& cfg, const RunState& st);

}  // namespace vx
