// The coordinator's segment merged into a copy of the distribution list.
#pragma once

#include "merge/merge_state.h"

namespace vx {
struct Run;
class Stream;

Stream* begin_merge(Run& run);
void finish_merge(Run& run);

}  // namespace vx
