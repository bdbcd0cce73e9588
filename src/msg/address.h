#pragma once

#include <string>
#include <string_view>

#include "core/run_config.h"

namespace vx {

// "%d:%d/%d", "%d/%d" or "%d" with only blanks after it. 0 or -1 (record unchanged).
int parse_net_address(std::string_view text, NetAddress& address);

std::string format_zone_net_node(const NetAddress& a);  // "%d:%d/%d"
std::string format_net_node(const NetAddress& a);       // "%d/%d"

}  // namespace vx
