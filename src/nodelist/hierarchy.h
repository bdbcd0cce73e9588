// Statement hierarchy, duplicate numbers, private-node and point policies.
#pragma once

#include "core/hierarchy_state.h"

namespace vx {
struct Run;

// The context of a source file before any statement has set it. The checks
// then take the file's level as the context, and ZONE in a composite list,
// so that a list may begin with its own top statements.
inline constexpr int CONTEXT_UNSET = -1;

int check_context(Run& run, int kind, int number, int expected, int& context, int level);
int check_duplicate(Run& run, int kind, int number, bool save);
void restore_duplicates(Run& run);

}  // namespace vx
