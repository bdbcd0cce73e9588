// Helpers shared by the nodelist checks: the error text and the published
// word of a kind.
#pragma once

#include "core/run_config.h"

namespace vx {
struct Run;

// Formats the message of a failed check into the run's error text, whole.
// Ends the run (code 253) when no memory can be had for it.
void set_entry_error(Run& run, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The word written in the list for a kind (kind_names; entry 0 is the
// network name), as a NUL-terminated text; "" for a kind without a word.
const char* kind_word(const RunConfig& cfg, int kind);

}  // namespace vx
