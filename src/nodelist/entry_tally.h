// Counting the entries accepted into the list: by kind, by net, by flag, and
// the systems reached over the Internet only.
#pragma once

#include <string_view>

#include "core/run_summary.h"

namespace vx {
struct EntryFields;

// Counts the entry just split (fields) of the given kind and number into
// tally; place follows the zone and net of the list as entries come. Nets,
// flags and Internet-only entries are counted only when detailed.
void tally_entry(EntryTally& tally, TallyPlace& place, const EntryFields& fields, int kind,
                 int number, bool detailed);

// True for a phone field that publishes no number: "-Unpublished-" in any
// letter case, or a number of zeros only ("000-000-000-000").
bool phone_unpublished(std::string_view phone);

// True when the flags field names a way of reaching the system over the
// Internet (IBN, IFC, ITN, INA, IP, ...).
bool has_internet_flag(std::string_view flags);

}  // namespace vx
