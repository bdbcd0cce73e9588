#include "core/run_config.h"

namespace vx {

RunConfig::RunConfig()
    : kind_names{"", "Zone", "Region", "Host", "Hub", "", "Ogate", "Pvt", "Down", "Hold", "Point"} {
  set_baud_table("300,1200,2400,4800,9600");
}

void RunConfig::set_baud_table(std::string_view rates) {
  // The text is kept with each ',' turned into the NUL that ends a rate;
  // each row points at its rate, value 0; the end row has value 1.
  rates.copy(baud_rate_text, rates.size());
  baud_rate_text[rates.size()] = '\0';
  int row = 0;
  for (char* p = baud_rate_text; *p != '\0';) {
    if (*p == ',') {
      *p++ = '\0';
      continue;
    }
    char* start = p;
    while (*p != '\0' && *p != ',') ++p;
    baud_rate_table[row++] = {start, static_cast<int>(p - start), 0};
  }
  baud_rate_table[row] = {nullptr, 0, 1};
}

std::string_view RunConfig::kind_name(int kind) const {
  if (kind == 0) return name_switch_given ? std::string_view(name_switch_value) : std::string_view(net_name);
  if (kind < 0 || kind > 10) return {};
  return kind_names[static_cast<std::size_t>(kind)];
}

}  // namespace vx
