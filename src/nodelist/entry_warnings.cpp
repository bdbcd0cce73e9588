#include "nodelist/entry_warnings.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "nodelist/entry_error.h"

namespace vx {

namespace {

// The published length of the entry: its eight fields and seven commas.
// Fields that lie in the buffer are pieces of the line, which holds them
// all; only the others (published words, replaced texts) add to its length.
// So the fields are measured only when the line with those others could
// be longer than kLongEntry.
std::size_t published_length(const EntryFields& f, std::size_t line_length, const char* buffer,
                             const char* buffer_end) {
  const char* const texts[8] = {f.keyword, f.number, f.system_name, f.location,
                                f.operator_name, f.phone, f.baud_rate, f.flags};
  std::size_t bound = line_length + 7;
  for (const char* t : texts)
    if (t != nullptr && (t < buffer || t >= buffer_end)) bound += std::strlen(t);
  if (bound <= kLongEntry) return bound;
  std::size_t length = 7;
  for (const char* t : texts)
    if (t != nullptr) length += std::strlen(t);
  return length;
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

bool has_high_byte(const char* text, std::size_t n) {
  std::uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, text + i, sizeof v);
    seen |= v;
  }
  for (; i < n; ++i) seen |= static_cast<unsigned char>(text[i]);
  return (seen & 0x8080808080808080ULL) != 0;
}

void add_entry_warnings(const EntryFields& fields, std::size_t line_length, const char* buffer,
                        const char* buffer_end, std::string_view as_read, std::vector<EntryFault>& warnings) {
  const std::size_t length = published_length(fields, line_length, buffer, buffer_end);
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
