// Helpers shared by the nodelist checks: the fault a check returns and the
// published word of a kind.
#pragma once

#include "core/entry_state.h"
#include "core/run_config.h"
#include "platform/status.h"

namespace vx {

// A fault of the given severity in field, its message formatted whole.
// When no memory can be had for the message, the fault rejects the file and
// says so in no_memory (fault_failure makes the failure of it).
EntryFault entry_fault(Severity severity, int field, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// The failure a fault stands for: memory ran out for its message (which ends
// the run, code 253), or none.
Status fault_failure(const EntryFault& fault);

// The word written in the list for a kind (kind_names; entry 0 is the
// network name), as a NUL-terminated text; "" for a kind without a word.
const char* kind_word(const RunConfig& cfg, int kind);

}  // namespace vx
