// Splitting an entry line and the field checks.
#include "nodelist/entry_fields.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "nodelist/entry_error.h"
#include "nodelist/entry_warnings.h"
#include "nodelist/flags_check.h"
#include "platform/byte_scan.h"
#include "core/keywords.h"

namespace vx {

const KeywordEntry nodelist_keywords[] = {
    {"", 0, ENTRY_NODE},        {"GLOBAL", 6, ENTRY_GLOBAL}, {"ZONE", 4, ENTRY_ZONE},
    {"REGION", 6, ENTRY_REGION}, {"HOST", 4, ENTRY_HOST},     {"HUB", 3, ENTRY_HUB},
    {"PRIVATE", 7, ENTRY_PVT},  {"PVT", 3, ENTRY_PVT},       {"OGATE", 5, ENTRY_OGATE},
    {"DOWN", 4, ENTRY_DOWN},    {"HOLD", 4, ENTRY_HOLD},     {"POINT", 5, ENTRY_POINT},
    {"KENNEL", 6, ENTRY_DOWN},  {"KENL", 4, ENTRY_DOWN},     {nullptr, 0, ENTRY_INVALID},
};

const FieldCheck field_checks[7] = {
    check_keyword_field, check_number_field, check_text_field, check_text_field,
    check_text_field,    check_phone_field,  check_baud_field,
};

namespace {

constexpr std::string_view kUnknown = "-Unknown-";
constexpr std::string_view kUnpublished = "-Unpublished-";


// The first separator (',', CR or LF) in [p, end), or end.
[[gnu::always_inline]] inline char* find_field_end(CpuLevel level, char* p, char* end) {
  return const_cast<char*>(find_first_of<',', '\r', '\n'>(level, p, end));
}

// Whether the bytes of a word hold a blank (to turn into an underscore) or a
// high character (to turn into '?').
inline bool word_unplain(std::uint64_t v) { return (bytes_equal(v, ' ') | (v & kHighBits)) != 0; }

// Whether a text field [p, end) is published as it stands: no blank, no
// high character. Eight bytes at a time, the last eight overlapping those
// before them.
[[gnu::always_inline]] inline bool plain_text(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - p >= 8) {
      for (; end - p > 8; p += 8) {
        if (word_unplain(load_word(p))) return false;
      }
      return !word_unplain(load_word(end - 8));
    }
  }
  for (; p < end; ++p) {
    if (*p == ' ' || static_cast<unsigned char>(*p) >= 128) return false;
  }
  return true;
}

char* skip_blank_chars(char* p) {
  while (is_blank(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The field checks rewrite texts that split_entry placed in the caller's
// modifiable line buffer.
char* writable(const char* field) { return const_cast<char*>(field); }

bool equal_ignoring_case(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a);
    unsigned char y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// The name of a kind in number messages.
const char* number_name(int kind) {
  if (kind == ENTRY_POINT) return "Point";
  if (kind >= ENTRY_NODE && kind <= ENTRY_HOLD) return "Node";
  if (kind >= ENTRY_GLOBAL && kind <= ENTRY_HUB) return list_type_names[kind];
  return "";
}

// The keyword check, the common case in place: most lines have no keyword
// (a node).
[[gnu::always_inline]] inline EntryFault keyword_field(const RunConfig& cfg, std::string_view& field, int& kind,
                                                       int& number) {
  if (field.empty()) {
    kind = ENTRY_NODE;
    return {};
  }
  return check_keyword_field(cfg, field, kind, number);
}

// The fields of one line taken in turn: each split off in its place, and
// checked while the line has no fault.
struct FieldSplitter {
  const RunConfig& cfg;
  CpuLevel level;
  EntryFields& fields;
  int& kind;
  int& number;
  EntryFault& fault;
  unsigned& high_names;
  char* pos;
  char* const line_end;

  template <int I, FieldCheck Check>
  void take(std::string_view& field) {
    char* start = skip_blank_chars(pos);
    char* end = find_field_end(level, start, line_end);
    const bool separated = end != line_end;
    pos = separated ? end + 1 : end;  // at the end of the line the remaining fields are empty
    while (end > start && is_blank(static_cast<unsigned char>(end[-1]))) --end;
    // A text field already in its published form needs no check.
    bool plain = false;
    if constexpr (I >= 2 && I <= 4) {
      plain = start != end && plain_text(start, end);
      // A field that is not plain is rewritten below: whether it held a high
      // byte is known only now.
      if (!plain && has_high_byte(start, static_cast<std::size_t>(end - start))) high_names |= 1u << I;
    }
    // So does the word for no phone in its one spelling, where it may stand.
    if constexpr (I == 5) {
      if (cfg.unpublished_any || kind == ENTRY_PVT)
        plain = std::string_view(start, static_cast<std::size_t>(end - start)) == kUnpublished;
    }
    *end = '\0';  // the separator, or the first of the field's trailing blanks
    field = std::string_view(start, static_cast<std::size_t>(end - start));
    if (!fault && !plain) {
      // The fault is moved only when there is one: most lines have none.
      EntryFault found = Check(cfg, field, kind, number);
      if (found) {
        found.field = I;
        fault = std::move(found);
      }
    }
  }
};

}  // namespace

EntryFault split_entry(const RunConfig& cfg, CpuLevel level, char* line, EntryFields& fields, int& kind,
                       int& number) {
  unsigned high_names = 0;
  return split_entry(cfg, level, line, std::strlen(line), fields, kind, number, high_names);
}

EntryFault split_entry(const RunConfig& cfg, CpuLevel level, char* line, std::size_t length, EntryFields& fields,
                       int& kind, int& number, unsigned& high_names) {
  // One fault object, returned on every path, so that it is built in the
  // caller's place: this runs for every line.
  EntryFault fault;
  high_names = 0;
  while (length > 0 && is_blank(static_cast<unsigned char>(line[length - 1]))) --length;
  line[length] = '\0';
  char* const line_end = line + length;
  if (line[0] == '\0') {
    kind = ENTRY_BLANK;
    return fault;
  }
  if (line[0] == ';') {
    kind = ENTRY_COMMENT;
    return fault;
  }

  FieldSplitter split{cfg, level, fields, kind, number, fault, high_names, line, line_end};
  // Field by field, each check called by name so that it is compiled in.
  split.take<0, keyword_field>(fields.keyword);
  split.take<1, check_number_field>(fields.number);
  split.take<2, check_text_field>(fields.system_name);
  split.take<3, check_text_field>(fields.location);
  split.take<4, check_text_field>(fields.operator_name);
  split.take<5, check_phone_field>(fields.phone);
  split.take<6, check_baud_field>(fields.baud_rate);
  const char* const flags = skip_blank_chars(split.pos);
  fields.flags = std::string_view(flags, static_cast<std::size_t>(line_end - flags));
  if (!fault && cfg.check_flags) {
    if (EntryFault found = check_flags_field(level, fields.flags.data(), fields.flags.size()))
      fault = std::move(found);
  }

  if (!fault) {
    // Always a text, if an empty one: the line has been split.
    const std::string_view word = cfg.kind_name(kind);
    fields.keyword = word.data() != nullptr ? word : std::string_view("");
  }
  return fault;
}

EntryFault check_keyword_field(const RunConfig& /*cfg*/, std::string_view& field, int& kind, int& /*number*/) {
  char* const text = writable(field.data());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
  kind = lookup_keyword(field, nodelist_keywords);
  if (kind == ENTRY_INVALID) return entry_fault(Severity::kRefused, FIELD_KEYWORD, "Invalid keyword -- \"%s\"", field.data());
  return {};
}

EntryFault check_number_field(const RunConfig& /*cfg*/, std::string_view& field, int& kind, int& number) {
  const std::size_t length = field.size();
  // The common number: one to nine digits, the first not a zero.
  if (length >= 1 && length <= 9 && field[0] >= '1' && field[0] <= '9') {
    int value = 0;
    std::size_t i = 0;
    for (; i < length && ascii_digit(field[i]); ++i) value = value * 10 + (field[i] - '0');
    if (i == length) {
      number = value;
      return {};
    }
  }
  // The whole field must be numeric: the numeric part ends at its end.
  if (length != 0 && static_cast<std::size_t>(parse_number(field.data(), number)) == length && number != 0) {
    while (field[0] == '0') field.remove_prefix(1);  // published without leading zeros
    return {};
  }
  return entry_fault(Severity::kRefused, FIELD_NUMBER, "Invalid %s number -- \"%s\"", number_name(kind), field.data());
}

EntryFault check_text_field(const RunConfig& /*cfg*/, std::string_view& field, int& /*kind*/, int& /*number*/) {
  if (field.empty()) {
    field = kUnknown;
    return {};
  }
  // Most names hold neither blanks nor high characters.
  if (plain_text(field.data(), field.data() + field.size())) return {};
  char* const text = writable(field.data());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (text[i] == ' ') {
      text[i] = '_';
    } else if (static_cast<unsigned char>(text[i]) >= 128) {
      text[i] = '?';
    }
  }
  return {};
}

namespace {

// Groups of digits joined by single '-', at least min_parts of them,
// optionally followed by '[', a second such number and a closing ']' as the
// last character.
EntryFault examine_phone(int min_parts, const char* phone) {
  int brackets = 0;
  int parts = 0;
  for (const char* p = phone;; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      // Nothing may follow the closing bracket.
      if (brackets == 2) break;
      // The group of digits, then what ends it.
      do {
        c = *++p;
      } while (c >= '0' && c <= '9');
      if (c == '-' || c == '\0') {
        ++parts;
      } else if (c == ']' && brackets == 1) {
        ++brackets;
        ++parts;
      } else if (c == '[' && brackets == 0) {
        if (parts + 1 < min_parts)
          return entry_fault(Severity::kRefused, FIELD_PHONE, "Phone number \"%s\" has fewer than %d parts", phone, min_parts);
        parts = 0;
        ++brackets;
      } else {
        break;
      }
    } else if (c != '\0' || brackets != 2) {
      break;
    }
    if (c == '\0') {
      if (brackets == 1) break;  // a bracket opened and never closed
      if (parts < min_parts)
        return entry_fault(Severity::kRefused, FIELD_PHONE, "Phone number \"%s\" has fewer than %d parts", phone, min_parts);
      return {};
    }
  }
  return entry_fault(Severity::kRefused, FIELD_PHONE, "Invalid phone number -- \"%s\"", phone);
}

}  // namespace

EntryFault check_phone_field(const RunConfig& cfg, std::string_view& field, int& kind, int& /*number*/) {
  // The word in its one spelling; a field that has it already stays as it
  // is.
  const bool spelt = field == kUnpublished;
  if (kind == ENTRY_PVT) {
    if (!spelt) field = kUnpublished;
    return {};
  }
  // With UNPUBLISHED ANY every kind may publish no phone (a system reached
  // over the Internet only); the word is written back in its one spelling.
  // A phone number never begins with '-', so the test costs one compare.
  if (!field.empty() && field[0] == '-' && cfg.unpublished_any &&
      (spelt || equal_ignoring_case(field.data(), kUnpublished.data()))) {
    if (!spelt) field = kUnpublished;
    return {};
  }
  switch (kind) {
    case ENTRY_DOWN:
    case ENTRY_HOLD:
      return {};
    case ENTRY_POINT:
      if (equal_ignoring_case(field.data(), kUnpublished.data())) return {};
      break;
    default:
      break;
  }
  return examine_phone(cfg.min_phone_parts, field.data());
}

EntryFault check_baud_field(const RunConfig& cfg, std::string_view& field, int& /*kind*/, int& /*number*/) {
  if (lookup_keyword(field, cfg.baud_rate_table) == 0) return {};
  return entry_fault(Severity::kRefused, FIELD_BAUD_RATE, "Invalid baud rate -- \"%s\"", field.data());
}

}  // namespace vx
