// The replacement of the baud-rate table by the BAUDRATE statement.
#include <cstring>

#include "nodelist/entry_fields.h"

namespace vx {

int set_baud_rates(RunConfig& cfg, std::string_view text) {
  // The whole list is checked before anything is replaced, so a bad list
  // leaves the table as it was. A list longer than the text buffer holds is
  // a bad list.
  if (text.size() >= kBaudRateTextSize) return 2;
  int pieces = 0;
  bool in_piece = false;
  for (char c : text) {
    if (c == ',') {
      in_piece = false;
      continue;
    }
    if (c < '0' || c > '9') return 2;
    if (!in_piece) {
      if (++pieces > kMaxBaudRates) return 2;
      in_piece = true;
    }
  }

  char* buffer = cfg.baud_rate_text;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  int row = 0;
  for (char* p = buffer; *p != '\0';) {
    if (*p == ',') {
      *p++ = '\0';
      continue;
    }
    char* start = p;
    while (*p != '\0' && *p != ',') ++p;
    cfg.baud_rate_table[row++] = {start, static_cast<int>(p - start), 0};
  }
  cfg.baud_rate_table[row] = {nullptr, 0, 1};
  cfg.index_baud_rates();
  return 0;
}

}  // namespace vx
