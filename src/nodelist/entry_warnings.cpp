#include "nodelist/entry_warnings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "nodelist/entry_error.h"

namespace vx {

namespace {

// The published length of the entry: its eight fields and seven commas.
std::size_t published_length(const EntryFields& f) {
  return 7 + f.keyword.size() + f.number.size() + f.system_name.size() + f.location.size() +
         f.operator_name.size() + f.phone.size() + f.baud_rate.size() + f.flags.size();
}

// The three free-text fields of the line as read (the fields are separated
// by commas, carriage returns and line feeds) that hold a high byte, named;
// first is the first of them.
std::string fields_with_high_bytes(std::string_view line, int& first) {
  constexpr const char* kNames[] = {"system name", "location", "sysop name"};
  const char* found[3];
  int count = 0;
  std::size_t start = 0;
  for (int field = FIELD_KEYWORD; field <= FIELD_OPERATOR_NAME && start <= line.size(); ++field) {
    std::size_t end = line.find_first_of(",\r\n", start);
    if (end == std::string_view::npos) end = line.size();
    if (field >= FIELD_SYSTEM_NAME && has_high_byte(line.data() + start, end - start)) {
      if (count == 0) first = field;
      found[count++] = kNames[field - FIELD_SYSTEM_NAME];
    }
    start = end + 1;
  }
  std::string named;
  for (int i = 0; i < count; ++i) {
    if (i > 0) named += i + 1 == count ? " and " : ", ";
    named += found[i];
  }
  return named;
}

}  // namespace

void add_entry_warnings(const EntryFields& fields, std::string_view as_read, std::vector<EntryFault>& warnings) {
  const std::size_t length = published_length(fields);
  if (length > kLongEntry)
    warnings.push_back(entry_fault(0, FIELD_LINE, "Entry of %zu characters; older programs read %zu at most",
                                   length, kLongEntry));
  if (!as_read.empty()) {
    int first = FIELD_SYSTEM_NAME;
    const std::string named = fields_with_high_bytes(as_read, first);
    if (!named.empty())
      warnings.push_back(entry_fault(0, first,
                                     "Characters above 127 in the %s are published as \"?\"", named.c_str()));
  }
}

}  // namespace vx
