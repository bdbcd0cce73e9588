#include "nodelist/entry_warnings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "nodelist/entry_error.h"

namespace vx {

namespace {

// The published length of the entry: its eight fields and seven commas.
// Fields that lie in the buffer are pieces of the line, which holds them
// all; only the others (the published keyword, replaced texts) add to its
// length. So the fields are measured only when the line with those others
// could be longer than kLongEntry: an ordinary line costs a few compares.
std::size_t published_length(const EntryFields& f, std::size_t line_length, const EntrySpan& span) {
  const char* const texts[8] = {f.keyword, f.number, f.system_name, f.location,
                                f.operator_name, f.phone, f.baud_rate, f.flags};
  auto outside = [&span](const char* t) { return t != nullptr && (t < span.buffer || t >= span.buffer_end); };
  std::size_t bound = line_length + 7 + (outside(texts[0]) ? span.keyword_bound : 0);
  for (int i = 1; i < 8; ++i)
    if (outside(texts[i])) bound += std::strlen(texts[i]);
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

std::size_t longest_kind_word(const RunConfig& cfg) {
  std::size_t longest = 0;
  for (int kind = 0; kind < static_cast<int>(cfg.kind_names.size()); ++kind)
    longest = std::max(longest, cfg.kind_name(kind).size());
  return longest;
}

void add_entry_warnings(const EntryFields& fields, std::size_t line_length, const EntrySpan& span,
                        std::string_view as_read, std::vector<EntryFault>& warnings) {
  const std::size_t length = published_length(fields, line_length, span);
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
