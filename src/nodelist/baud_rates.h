// The replacement of the baud-rate table by the BAUDRATE statement.
#pragma once

#include <string_view>

#include "core/run_config.h"

namespace vx {

// Replaces the baud-rate table from a comma-separated list; false when the
// text is not a valid rate list (the table is then left as it was).
bool set_baud_rates(RunConfig& cfg, std::string_view text);

}  // namespace vx
