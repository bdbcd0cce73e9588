// Splitting an entry line and the field checks.
#include "nodelist/entry_fields.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "nodelist/entry_error.h"
#include "nodelist/flags_check.h"
#include "core/keywords.h"
#include "core/run_context.h"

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

constexpr const char* kUnknown = "-Unknown-";
constexpr const char* kUnpublished = "-Unpublished-";

// The fields split and checked in order; flags follows them unchecked.
const char* EntryFields::*const kCheckedFields[7] = {
    &EntryFields::keyword,  &EntryFields::number,        &EntryFields::system_name,
    &EntryFields::location, &EntryFields::operator_name, &EntryFields::phone,
    &EntryFields::baud_rate,
};

// Eight bytes of a line are looked at a time where the bytes are known to
// be there: within a line of known length, or within the run's line buffer.
constexpr bool kWordScan = std::endian::native == std::endian::little;
constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t load_word(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The high bit of each zero byte of v; the lowest one marks the first zero
// byte exactly (higher ones may be false marks).
std::uint64_t zero_bytes(std::uint64_t v) { return (v - kEachByte) & ~v & kHighBits; }

// The first separator (',', CR or LF) in [p, end), or end. The range holds
// no NUL: end is the line's terminator.
char* find_field_end(char* p, char* end) {
  if constexpr (kWordScan) {
    for (; end - p >= 8; p += 8) {
      const std::uint64_t v = load_word(p);
      const std::uint64_t marks = zero_bytes(v ^ (',' * kEachByte)) | zero_bytes(v ^ ('\r' * kEachByte)) |
                                  zero_bytes(v ^ ('\n' * kEachByte));
      if (marks != 0) return p + std::countr_zero(marks) / 8;
    }
  }
  while (p < end && *p != ',' && *p != '\r' && *p != '\n') ++p;
  return p;
}

char* skip_blank_chars(char* p) {
  while (is_blank(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The end of the run's line buffer when text lies in it, else null.
const char* line_buffer_limit(const Run& run, const char* text) {
  const auto start = reinterpret_cast<std::uintptr_t>(run.entry.line);
  const auto at = reinterpret_cast<std::uintptr_t>(text);
  if (at < start || at >= start + sizeof run.entry.line) return nullptr;
  return text + (start + sizeof run.entry.line - at);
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

}  // namespace

int split_entry(Run& run, char* line, int& kind, int& number) {
  std::size_t length = std::strlen(line);
  while (length > 0 && is_blank(static_cast<unsigned char>(line[length - 1]))) --length;
  line[length] = '\0';
  char* const line_end = line + length;
  if (line[0] == '\0') {
    kind = ENTRY_BLANK;
    return 0;
  }
  if (line[0] == ';') {
    kind = ENTRY_COMMENT;
    return 0;
  }

  EntryFields& fields = run.entry.fields;
  int result = 0;
  char* pos = line;
  for (int i = 0; i < 7; ++i) {
    char* start = skip_blank_chars(pos);
    char* end = find_field_end(start, line_end);
    pos = end != line_end ? end + 1 : end;  // at the end of the line the remaining fields are empty
    while (end > start && is_blank(static_cast<unsigned char>(end[-1]))) --end;
    *end = '\0';  // the separator, or the first of the field's trailing blanks
    const char*& field = fields.*kCheckedFields[i];
    field = start;
    if (result == 0) {
      result = field_checks[i](run, field, kind, number);
      if (result != 0) run.entry.fault_field = i;
    }
  }
  fields.flags = skip_blank_chars(pos);
  if (result == 0 && run.cfg.check_flags) {
    result = check_flags_field(run, fields.flags, static_cast<std::size_t>(line_end - fields.flags));
    if (result != 0) run.entry.fault_field = FIELD_FLAGS;
  }

  if (result == 0) fields.keyword = kind_word(run.cfg, kind);
  return result;
}

int check_keyword_field(Run& run, const char*& field, int& kind, int& /*number*/) {
  char* p = writable(field);
  for (; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  kind = lookup_keyword(std::string_view(field, static_cast<std::size_t>(p - field)), nodelist_keywords);
  if (kind == ENTRY_INVALID) {
    set_entry_error(run, "Invalid keyword -- \"%s\"", field);
    return 1;
  }
  return 0;
}

int check_number_field(Run& run, const char*& field, int& kind, int& number) {
  // The whole field must be numeric: the numeric part ends at its terminator.
  if (field[0] != '\0' && field[parse_number(field, number)] == '\0' && number != 0) {
    while (*field == '0') ++field;  // published without leading zeros
    return 0;
  }
  set_entry_error(run, "Invalid %s number -- \"%s\"", number_name(kind), field);
  return 1;
}

int check_text_field(Run& run, const char*& field, int& /*kind*/, int& /*number*/) {
  if (*field == '\0') {
    field = kUnknown;
    return 0;
  }
  char* p = writable(field);
  // Most names hold neither blanks nor high characters: in the line buffer
  // they are passed eight bytes at a time, up to the first word that needs
  // a change.
  if constexpr (kWordScan) {
    if (const char* limit = line_buffer_limit(run, p)) {
      for (; limit - p >= 8; p += 8) {
        const std::uint64_t v = load_word(p);
        const std::uint64_t changes = zero_bytes(v ^ (' ' * kEachByte)) | (v & kHighBits);
        if (const std::uint64_t ends = zero_bytes(v)) {
          // Only the bytes before the terminator count.
          if ((changes & ((ends & (~ends + 1)) - 1)) == 0) return 0;
          break;
        }
        if (changes != 0) break;
      }
    }
  }
  for (; *p != '\0'; ++p) {
    if (*p == ' ') {
      *p = '_';
    } else if (static_cast<unsigned char>(*p) >= 128) {
      *p = '?';
    }
  }
  return 0;
}

namespace {

// Groups of digits joined by single '-', at least min_parts of them,
// optionally followed by '[', a second such number and a closing ']' as the
// last character.
int examine_phone(Run& run, const char* phone) {
  const int min_parts = run.cfg.min_phone_parts;
  bool in_group = false;
  int brackets = 0;
  int parts = 0;
  for (const char* p = phone;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      // Nothing may follow the closing bracket.
      if (brackets == 2) break;
      in_group = true;
      continue;
    }
    if (in_group) {
      in_group = false;
      if (c == '-' || c == '\0') {
        ++parts;
      } else if (c == ']' && brackets == 1) {
        ++brackets;
        ++parts;
      } else if (c == '[' && brackets == 0) {
        if (parts + 1 < min_parts) {
          set_entry_error(run, "Phone number \"%s\" has fewer than %d parts", phone, min_parts);
          return 1;
        }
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
      if (parts < min_parts) {
        set_entry_error(run, "Phone number \"%s\" has fewer than %d parts", phone, min_parts);
        return 1;
      }
      return 0;
    }
  }
  set_entry_error(run, "Invalid phone number -- \"%s\"", phone);
  return 1;
}

}  // namespace

int check_phone_field(Run& run, const char*& field, int& kind, int& /*number*/) {
  if (kind == ENTRY_PVT) {
    field = kUnpublished;
    return 0;
  }
  // With UNPUBLISHED ANY every kind may publish no phone (a system reached
  // over the Internet only); the word is written back in its one spelling.
  // A phone number never begins with '-', so the test costs one compare.
  if (field[0] == '-' && run.cfg.unpublished_any && equal_ignoring_case(field, kUnpublished)) {
    field = kUnpublished;
    return 0;
  }
  switch (kind) {
    case ENTRY_DOWN:
    case ENTRY_HOLD:
      return 0;
    case ENTRY_POINT:
      if (equal_ignoring_case(field, kUnpublished)) return 0;
      break;
    default:
      break;
  }
  return examine_phone(run, field);
}

int check_baud_field(Run& run, const char*& field, int& /*kind*/, int& /*number*/) {
  // A rate is a few characters: counted here rather than measured by strlen.
  std::size_t length = 0;
  while (field[length] != '\0') ++length;
  if (lookup_keyword(std::string_view(field, length), run.cfg.baud_rate_table) == 0) return 0;
  set_entry_error(run, "Invalid baud rate -- \"%s\"", field);
  return 1;
}

}  // namespace vx
