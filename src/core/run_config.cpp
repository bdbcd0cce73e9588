#include "core/run_config.h"

namespace vx {

namespace {
constexpr const char* kInitialRates[] = {"300", "1200", "2400", "4800", "9600"};
}

RunConfig::RunConfig()
    : kind_names{"", "Zone", "Region", "Host", "Hub", "", "Ogate", "Pvt", "Down", "Hold", "Point"} {
  // The initial baud-rate table: each rate, its length, value 0; end row value 1.
  std::size_t at = 0;
  int row = 0;
  for (const char* rate : kInitialRates) {
    std::string_view r(rate);
    r.copy(baud_rate_text + at, r.size());
    baud_rate_table[row++] = {baud_rate_text + at, static_cast<int>(r.size()), 0};
    at += r.size() + 1;  // keep the NUL written by the zero initialisation
  }
  baud_rate_table[row] = {nullptr, 0, 1};
  index_baud_rates();
}

void RunConfig::index_baud_rates() {
  int row = 0;
  for (; row < kMaxBaudRates && baud_rate_table[row].keyword != nullptr; ++row) {
    const KeywordEntry& rate = baud_rate_table[row];
    std::uint64_t word = 0;
    if (rate.significant_length >= 1 && rate.significant_length <= 8) {
      for (int i = 0; i < rate.significant_length; ++i)
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(rate.keyword[i])) << (8 * i);
    }
    baud_rate_words[row] = word;
  }
  for (; row < kMaxBaudRates; ++row) baud_rate_words[row] = 0;
}

std::string_view RunConfig::kind_name(int kind) const {
  if (kind == 0) return name_switch_given ? std::string_view(name_switch_value) : std::string_view(net_name);
  if (kind < 0 || kind > 10) return {};
  return kind_names[static_cast<std::size_t>(kind)];
}

}  // namespace vx
