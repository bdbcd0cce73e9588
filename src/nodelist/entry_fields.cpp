// Splitting an entry line and the field checks.
#include "nodelist/entry_fields.h"

#include <array>
#include <cstring>

#include "nodelist/entry_error.h"
#include "run/keywords.h"
#include "run/run_context.h"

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

// The characters that end a field: the separators and the end of the line.
constexpr auto kFieldEnd = [] {
  std::array<bool, 256> table{};
  table['\0'] = table[','] = table['\r'] = table['\n'] = true;
  return table;
}();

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
  trim_trailing(line);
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
    char* start = skip_blanks(pos);
    char* end = start;
    while (!kFieldEnd[static_cast<unsigned char>(*end)]) ++end;
    pos = *end != '\0' ? end + 1 : end;  // at the end of the line the remaining fields are empty
    while (end > start && is_blank(static_cast<unsigned char>(end[-1]))) --end;
    *end = '\0';  // the separator, or the first of the field's trailing blanks
    const char*& field = fields.*kCheckedFields[i];
    field = start;
    if (result == 0) result = field_checks[i](run, field, kind, number);
  }
  fields.flags = skip_blanks(pos);

  if (result == 0) fields.keyword = kind_word(run.cfg, kind);
  return result;
}

int check_keyword_field(Run& run, const char*& field, int& kind, int& /*number*/) {
  for (char* p = writable(field); *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  kind = lookup_keyword(field, nodelist_keywords);
  if (kind == ENTRY_INVALID) {
    set_entry_error(run, "Invalid keyword -- \"%s\"", field);
    return 1;
  }
  return 0;
}

int check_number_field(Run& run, const char*& field, int& kind, int& number) {
  const int length = static_cast<int>(std::strlen(field));
  if (length > 0 && parse_number(field, number) == length && number != 0) {
    while (*field == '0') ++field;  // published without leading zeros
    return 0;
  }
  set_entry_error(run, "Invalid %s number -- \"%s\"", number_name(kind), field);
  return 1;
}

int check_text_field(Run& /*run*/, const char*& field, int& /*kind*/, int& /*number*/) {
  if (*field == '\0') {
    field = kUnknown;
    return 0;
  }
  for (char* p = writable(field); *p != '\0'; ++p) {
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
  switch (kind) {
    case ENTRY_PVT:
      field = kUnpublished;
      return 0;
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
  if (lookup_keyword(field, run.cfg.baud_rate_table) == 0) return 0;
  set_entry_error(run, "Invalid baud rate -- \"%s\"", field);
  return 1;
}

}  // namespace vx
