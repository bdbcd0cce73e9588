// The files hatched into file echoes in the outbound of the file-echo hub:
// its busy flag, the TIC files beside the flow files, and the lines that go
// when the files they name are removed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "msg/flow_file.h"

namespace vx {
class Env;
struct RunConfig;

// The run hatches something: a HATCH statement with its area.
bool hatches(const RunConfig& cfg);

// The file-echo hub's busy flag for a run that hatches: null when it does
// not, or when the hub is the node that the issue is submitted to through
// the outbound (that node's flag serves, submission_held telling that it is
// held). With make_dir the hub's zone directory is made where needed (files
// are queued); without, a hub whose zone directory is not there has nothing
// queued and its flag is not taken.
HeldFlag hold_hatch_node(Env& env, const RunConfig& cfg, bool submission_held, bool make_dir,
                         const std::string& what_fails);

// The path of the TIC file for the file name hatched into area: eight hex
// digits and ".tic" in the outbound, the same for a rerun's TIC of that
// file and area (it is written over: nothing is queued twice), another name
// when a file that is not such a TIC has it; a failure (254) when no name is
// free. Called under the hub's flag.
Result<std::string> tic_path_for(Env& env, const RunConfig& cfg, const std::string& area,
                                 const std::string& file_name);

// After CLEANUP removed files (their host paths): the hub's flow-file lines
// that name them go, and so do the TIC files that go with them (line and
// file). Called while the hub's busy flag is held.
Status drop_hatched(Env& env, const RunConfig& cfg, const std::vector<std::string>& removed_host_files);

}  // namespace vx
