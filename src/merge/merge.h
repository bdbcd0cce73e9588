// The coordinator's segment merged into a copy of the distribution list.
#pragma once

#include <array>
#include <string>

#include "merge/merge_state.h"
#include "platform/status.h"

namespace vx {
class Env;
class Stream;
struct RunConfig;

// Opens the newest distribution list of the last three issues (day_numbers)
// and copies it into the merged file up to the place of the own segment: the
// stream the segment's lines go to, or null when no merge is made (said so
// on the console). A list that is there but cannot be read, or a merged file
// that cannot be made, is a failure that ends the run.
Result<Stream*> begin_merge(Env& env, const RunConfig& cfg, const std::array<std::string, 4>& day_numbers,
                            MergeState& m);
// Copies the rest of the distribution list behind the segment and puts the
// merged file in place; one that cannot be completed is a failure that ends
// the run.
Status finish_merge(Env& env, MergeState& m);

}  // namespace vx
