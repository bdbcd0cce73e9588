// The replacement of the baud-rate table by the BAUDRATE statement.
#include "nodelist/baud_rates.h"

namespace vx {

bool set_baud_rates(RunConfig& cfg, std::string_view text) {
  // The whole list is checked before anything is replaced, so a bad list
  // leaves the table as it was. A list longer than the text buffer holds is
  // a bad list.
  if (text.size() >= kBaudRateTextSize) return false;
  int pieces = 0;
  bool in_piece = false;
  for (char c : text) {
    if (c == ',') {
      in_piece = false;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (!in_piece) {
      if (++pieces > kMaxBaudRates) return false;
      in_piece = true;
    }
  }

  cfg.set_baud_table(text);
  return true;
}

}  // namespace vx
