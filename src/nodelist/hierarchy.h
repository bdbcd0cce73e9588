// Statement hierarchy, duplicate numbers, private-node and point policies.
#pragma once

#include "core/entry_state.h"
#include "nodelist/hierarchy_state.h"
#include "core/run_config.h"
#include "platform/stream.h"

namespace vx {

// The context of a source file before any statement has set it. The checks
// then take the file's level as the context, and ZONE in a composite list,
// so that a list may begin with its own top statements.
inline constexpr int CONTEXT_UNSET = -1;

// The statement of the split line (fields) against its file and the
// statements before it. On acceptance the PRIVATE and POINTS policies may
// give fields another phone and flags (kept in hierarchy) and the
// statement may become a translation phone and the context.
EntryFault check_context(const RunConfig& cfg, HierarchyState& hierarchy, EntryFields& fields, int kind,
                         int number, int expected, int& context, int level);
// The number against the numbers of its level, and recorded. A stack that
// cannot grow says so once on err.
EntryFault check_duplicate(DuplicateStack& stack, Console err, int kind, int number, bool save);
void restore_duplicates(DuplicateStack& stack);

}  // namespace vx
