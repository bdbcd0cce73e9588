/*
 * Counts list entries one at a time and recognises those with no published phone but an Internet
 * flag. tally_entry must see the entries in list order, because place carries the zone and net
 * from one call to the next. each_flag splits the flags field both for the flag counts and for
 * has_internet_flag.
 */
#include "nodelist/entry_tally.h"
#include "core/keywords.h"

#include <string>

#include "core/entry_state.h"
#include "nodelist/entry_kind.h"
#include "nodelist/flags_check.h"

namespace vx {

namespace {

bool equal_upper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Calls visit with the name of each flag (the text before a ':'),
// upper-cased; a name is cut at 31 characters.
template <typename Visit>
void each_flag(std::string_view flags, Visit visit) {
  std::size_t start = 0;
  char name[32];
  // Empty pieces, as between two commas, are skipped below.
  while (start <= flags.size()) {
    std::size_t comma = flags.find(',', start);
    if (comma == std::string_view::npos) comma = flags.size();
    std::string_view flag = trim(flags.substr(start, comma - start));
    // "ITN:60177" is visited as "ITN"; without a colon the whole flag stays.
    flag = flag.substr(0, flag.find(':'));
    if (!flag.empty()) {
      const std::size_t n = flag.size() < sizeof name ? flag.size() : sizeof name - 1;
      for (std::size_t i = 0; i < n; ++i) name[i] = ascii_upper(flag[i]);
      // The view points into name, which the next flag overwrites, so a visitor must copy what it
      // keeps.
      visit(std::string_view(name, n));
    }
    start = comma + 1;
  }
}

bool internet_flag_name(std::string_view name) {
  if (name == "IP") return true;
  // The table ends at a null name; the exact comparison relies on each_flag's upper-casing.
  for (const FlagRule* rule = flag_rules; rule->name != nullptr; ++rule)
    if (name == rule->name) return true;
  return false;
}

}  // namespace

bool phone_unpublished(std::string_view phone) {
  phone = trim(phone);
  if (equal_upper(phone, "-UNPUBLISHED-")) return true;
  bool digit = false;
  for (char c : phone) {
    if (c == '0') {
      digit = true;
    } else if (c != '-') {
      return false;
    }
  }
  // At least one zero is needed, so an empty field or a lone "-" is not unpublished.
  return digit;
}

bool has_internet_flag(std::string_view flags) {
  bool found = false;
  each_flag(flags, [&](std::string_view name) { found = found || internet_flag_name(name); });
  return found;
}

void tally_entry(EntryTally& tally, TallyPlace& place, const EntryFields& fields, int kind,
                 int number, bool detailed) {
  if (kind == ENTRY_ZONE) {
    place.zone = number;
    // Until a region or host line comes, entries of zone 2 count under net 2 of zone 2.
    place.net = number;
  } else if (kind == ENTRY_REGION || kind == ENTRY_HOST) {
    place.net = number;
  }
  ++tally.total;
  // A kind outside the array still counts in total.
  if (kind >= 0 && static_cast<std::size_t>(kind) < tally.by_kind.size())
    ++tally.by_kind[static_cast<std::size_t>(kind)];
  if (!detailed) return;
  ++tally.by_net[{place.zone, place.net}];
  const std::string_view flags = fields.flags;
  each_flag(flags, [&](std::string_view name) {
    auto it = tally.flags.find(name);
    // The key string is built only for a flag's first appearance; a flag repeated within one entry
    // counts each time.
    if (it == tally.flags.end()) it = tally.flags.emplace(std::string(name), 0).first;
    ++it->second;
  });
  if (phone_unpublished(fields.phone) && has_internet_flag(flags))
    ++tally.internet_only;
}

}  // namespace vx
