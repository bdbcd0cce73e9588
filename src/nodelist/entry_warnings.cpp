/*
 * Appends up to two warnings for an accepted entry: first its length, then one fault that names
 * together the text fields that held high bytes.
 */
#include "nodelist/entry_warnings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "nodelist/entry_error.h"

namespace vx {

namespace {

// The names of the text fields that held a high byte (bits by FaultField),
// in field order; first is the first of them.
std::string names_with_high_bytes(unsigned high_names, int& first) {
  // Indexed by field minus FIELD_SYSTEM_NAME, so the order must follow FaultField.
  constexpr const char* kNames[] = {"system name", "location", "sysop name"};
  const char* found[3];
  int count = 0;
  for (int field = FIELD_SYSTEM_NAME; field <= FIELD_OPERATOR_NAME; ++field) {
    if ((high_names & (1u << field)) == 0) continue;
    if (count == 0) first = field;
    found[count++] = kNames[field - FIELD_SYSTEM_NAME];
  }
  std::string named;
  for (int i = 0; i < count; ++i) {
    // Two names give "location and sysop name", three give "system name, location and sysop name".
    if (i > 0) named += i + 1 == count ? " and " : ", ";
    named += found[i];
  }
  return named;
}

}  // namespace

void add_entry_warnings(const EntryFields& fields, unsigned high_names, std::vector<EntryFault>& warnings) {
  const std::size_t length = published_length(fields);
  // An entry of exactly 159 characters gets no warning; one of 160 does.
  if (length > kLongEntry)
    warnings.push_back(entry_fault(Severity::kNone, FIELD_LINE, "Entry of %zu characters; older programs read %zu at most",
                                   length, kLongEntry));
  if (high_names != 0) {
    int first = FIELD_SYSTEM_NAME;
    const std::string named = names_with_high_bytes(high_names, first);
    // Bits outside the three text fields name nothing, and so add no warning.
    if (!named.empty())
      warnings.push_back(entry_fault(Severity::kNone, first,
                                     "Characters above 127 in the %s are published as \"?\"", named.c_str()));
  }
}

}  // namespace vx
