// Splitting an entry line into its fields and checking each field.
#pragma once

#include <string>
#include <string_view>

#include "core/entry_state.h"
#include "core/run_config.h"
#include "core/text_numbers.h"
#include "nodelist/entry_kind.h"
#include "nodelist/field_checks.h"
#include "platform/cpu_level.h"

namespace vx {

// Splits and checks one line in place into fields (which then point into
// line). kind and number are filled. No fault: an empty line, a comment or
// an accepted entry; a refused one: a field check failed. The same at every
// processor level.
EntryFault split_entry(const RunConfig& cfg, CpuLevel level, char* line, EntryFields& fields, int& kind,
                       int& number);
// The same, for a caller that knows the line's length (strlen of line);
// high_names gets bit FIELD_SYSTEM_NAME, FIELD_LOCATION or FIELD_OPERATOR_NAME
// for each of the three names that held a byte above 127 as read (the split
// publishes it as '?').
EntryFault split_entry(const RunConfig& cfg, CpuLevel level, char* line, std::size_t length, EntryFields& fields,
                       int& kind, int& number, unsigned& high_names);

// The statement keywords of a nodelist line, in search order.
extern const KeywordEntry nodelist_keywords[];

}  // namespace vx
