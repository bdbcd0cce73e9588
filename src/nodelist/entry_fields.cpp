// Splitting an entry line and the field checks.
#include "nodelist/entry_fields.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nodelist/entry_error.h"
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

constexpr const char* kUnknown = "-Unknown-";
constexpr const char* kUnpublished = "-Unpublished-";
constexpr std::size_t kUnpublishedLength = 13;


// Eight bytes of a line are looked at a time where the bytes are known to
// be there: within a line or a field of known length.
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

// The first separator (',', CR or LF) in [p, end), or end.
[[gnu::always_inline]] inline char* find_field_end(char* p, char* end) {
  return const_cast<char*>(find_first_of<',', '\r', '\n'>(p, end));
}

// Whether a text field [p, end) is published as it stands: no blank to turn
// into an underscore, no high character to turn into '?'. Bytes up to limit
// may be read.
[[gnu::always_inline]] inline bool plain_text(const char* p, const char* end, const char* limit) {
#if defined(__SSE2__)
  if (end - p <= 16 && limit - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A byte is high when its sign bit is set.
    const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), v)));
    return (bits & ((1u << static_cast<unsigned>(end - p)) - 1)) == 0;
  }
#endif
  if constexpr (kWordScan) {
    for (; end - p >= 8; p += 8) {
      const std::uint64_t v = load_word(p);
      if ((zero_bytes(v ^ (' ' * kEachByte)) | (v & kHighBits)) != 0) return false;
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

// A phone number of the common form (see below); bytes up to limit, when
// given, may be read.
bool plain_phone(const char* phone, std::size_t length, int min_parts, const char* limit = nullptr);

// The fields of one line taken in turn: each split off in its place, and
// checked while the line has no fault.
struct FieldSplitter {
  const RunConfig& cfg;
  EntryFields& fields;
  int& kind;
  int& number;
  EntryFault& fault;
  char* pos;
  char* const line_end;
  bool verbatim = true;

  template <int I, FieldCheck Check>
  void take(const char*& field) {
    char* const field_from = pos;
    char* start = skip_blank_chars(pos);
    char* end = find_field_end(start, line_end);
    const bool separated = end != line_end;
    pos = separated ? end + 1 : end;  // at the end of the line the remaining fields are empty
    char* const text_end = end;
    while (end > start && is_blank(static_cast<unsigned char>(end[-1]))) --end;
    // A text field already in its published form needs no check.
    bool plain = false;
    if constexpr (I > 0) {
      verbatim = verbatim && separated && end == text_end && start == field_from;
      if constexpr (I >= 2 && I <= 4) {
        plain = start != end && plain_text(start, end, line_end + 1);
        verbatim = verbatim && plain;
      }
      fields.split_start[I - 1] = start;
    }
    // So does a phone number of the common form, but for a private node's.
    if constexpr (I == 5) {
      const auto length = static_cast<std::size_t>(end - start);
      plain = kind != ENTRY_PVT && plain_phone(start, length, cfg.min_phone_parts, line_end + 1);
      // And the word for no phone in its one spelling, where it may stand.
      if (!plain && length == kUnpublishedLength && (cfg.unpublished_any || kind == ENTRY_PVT))
        plain = std::memcmp(start, kUnpublished, kUnpublishedLength) == 0;
    }
    // And a baud rate that is one of the table's as it stands.
    if constexpr (I == 6 && kWordScan) {
      const auto length = static_cast<std::size_t>(end - start);
      if (length >= 1 && length <= 8 && line_end + 1 - start >= 8) {
        std::uint64_t word = load_word(start);
        if (length < 8) word &= (std::uint64_t{1} << (8 * length)) - 1;
        // Every row compared, without a branch on which one it is.
        for (const std::uint64_t rate : cfg.baud_rate_words) plain |= rate == word;
      }
    }
    *end = '\0';  // the separator, or the first of the field's trailing blanks
    field = start;
    if (!fault && !plain) {
      // The fault is moved only when there is one: most lines have none.
      EntryFault found = Check(cfg, field, static_cast<std::size_t>(end - start), kind, number);
      if (found) {
        found.field = I;
        fault = std::move(found);
      }
    }
  }
};

}  // namespace

EntryFault split_entry(const RunConfig& cfg, char* line, EntryFields& fields, int& kind, int& number) {
  return split_entry(cfg, line, std::strlen(line), fields, kind, number);
}

EntryFault split_entry(const RunConfig& cfg, char* line, std::size_t length, EntryFields& fields, int& kind,
                       int& number) {
  // One fault object, returned on every path, so that it is built in the
  // caller's place: this runs for every line.
  EntryFault fault;
  fields.verbatim = false;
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

  fields.line = line;
  fields.line_end = line_end + 1;
  FieldSplitter split{cfg, fields, kind, number, fault, line, line_end};
  // Field by field, each check called by name so that it is compiled in.
  split.take<0, check_keyword_field>(fields.keyword);
  split.take<1, check_number_field>(fields.number);
  split.take<2, check_text_field>(fields.system_name);
  split.take<3, check_text_field>(fields.location);
  split.take<4, check_text_field>(fields.operator_name);
  split.take<5, check_phone_field>(fields.phone);
  split.take<6, check_baud_field>(fields.baud_rate);
  char* const pos = split.pos;
  const bool verbatim = split.verbatim;
  fields.flags = skip_blank_chars(pos);
  fields.split_start[6] = fields.flags;
  fields.split_end = line_end;
  fields.verbatim = verbatim && fields.flags == pos;
  if (!fault && cfg.check_flags) {
    if (EntryFault found = check_flags_field(fields.flags, static_cast<std::size_t>(line_end - fields.flags)))
      fault = std::move(found);
  }

  if (!fault) {
    fields.keyword = kind_word(cfg, kind);
  } else {
    fields.verbatim = false;
  }
  return fault;
}

EntryFault check_keyword_field(const RunConfig& /*cfg*/, const char*& field, std::size_t /*length*/, int& kind,
                               int& /*number*/) {
  char* p = writable(field);
  for (; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  kind = lookup_keyword(std::string_view(field, static_cast<std::size_t>(p - field)), nodelist_keywords);
  if (kind == ENTRY_INVALID) return entry_fault(1, FIELD_KEYWORD, "Invalid keyword -- \"%s\"", field);
  return {};
}

EntryFault check_number_field(const RunConfig& /*cfg*/, const char*& field, std::size_t length, int& kind,
                              int& number) {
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
  // The whole field must be numeric: the numeric part ends at its terminator.
  if (field[0] != '\0' && field[parse_number(field, number)] == '\0' && number != 0) {
    while (*field == '0') ++field;  // published without leading zeros
    return {};
  }
  return entry_fault(1, FIELD_NUMBER, "Invalid %s number -- \"%s\"", number_name(kind), field);
}

EntryFault check_text_field(const RunConfig& /*cfg*/, const char*& field, std::size_t length, int& /*kind*/,
                            int& /*number*/) {
  if (*field == '\0') {
    field = kUnknown;
    return {};
  }
  // Most names hold neither blanks nor high characters.
  if (plain_text(field, field + length, field + length)) return {};
  for (char* p = writable(field); *p != '\0'; ++p) {
    if (*p == ' ') {
      *p = '_';
    } else if (static_cast<unsigned char>(*p) >= 128) {
      *p = '?';
    }
  }
  return {};
}

namespace {

// Groups of digits joined by single '-', at least min_parts of them,
// optionally followed by '[', a second such number and a closing ']' as the
// last character.
EntryFault examine_phone(int min_parts, const char* phone) {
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
        if (parts + 1 < min_parts)
          return entry_fault(1, FIELD_PHONE, "Phone number \"%s\" has fewer than %d parts", phone, min_parts);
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
        return entry_fault(1, FIELD_PHONE, "Phone number \"%s\" has fewer than %d parts", phone, min_parts);
      return {};
    }
  }
  return entry_fault(1, FIELD_PHONE, "Invalid phone number -- \"%s\"", phone);
}

// The common phone number, looked at sixteen characters at once: up to
// sixteen digits in groups joined by single '-', at least min_parts groups.
// False says nothing: the number is then examined character by character.
bool plain_phone(const char* phone, std::size_t length, int min_parts, const char* limit) {
#if defined(__SSE2__)
  if (length == 0 || length > 16) return false;
  __m128i v;
  if (limit != nullptr && limit - phone >= 16) {
    // Sixteen bytes known to be there: the bytes behind the field are
    // masked off below.
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(phone));
  } else {
    // Only the field itself, which ends at its terminator.
    if (phone[length] != '\0') return false;
    char block[16] = {};
    std::memcpy(block, phone, length);
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  }
  const unsigned all = (1u << length) - 1;
  const __m128i digits =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  const auto digit = static_cast<unsigned>(_mm_movemask_epi8(digits)) & all;
  const auto dash = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')))) & all;
  // Every character a digit or a dash, the first and the last digits, no
  // two dashes side by side.
  if ((digit | dash) != all || (digit & 1u) == 0 || (digit & (1u << (length - 1))) == 0 || (dash & (dash << 1)) != 0)
    return false;
  // The dashes counted in place (a popcount call costs more without the
  // processor's own instruction).
  unsigned count = dash - ((dash >> 1) & 0x5555u);
  count = (count & 0x3333u) + ((count >> 2) & 0x3333u);
  count = (count + (count >> 4)) & 0x0F0Fu;
  count = (count + (count >> 8)) & 0x1Fu;
  return static_cast<int>(count) + 1 >= min_parts;
#else
  static_cast<void>(phone);
  static_cast<void>(length);
  static_cast<void>(min_parts);
  static_cast<void>(limit);
  return false;
#endif
}

}  // namespace

EntryFault check_phone_field(const RunConfig& cfg, const char*& field, std::size_t length, int& kind,
                             int& /*number*/) {
  // The word in its one spelling; a field that has it already stays where
  // it is (the line is then written as it stands).
  const bool spelt = length == kUnpublishedLength && std::memcmp(field, kUnpublished, kUnpublishedLength) == 0;
  if (kind == ENTRY_PVT) {
    if (!spelt) field = kUnpublished;
    return {};
  }
  // With UNPUBLISHED ANY every kind may publish no phone (a system reached
  // over the Internet only); the word is written back in its one spelling.
  // A phone number never begins with '-', so the test costs one compare.
  if (field[0] == '-' && cfg.unpublished_any && (spelt || equal_ignoring_case(field, kUnpublished))) {
    if (!spelt) field = kUnpublished;
    return {};
  }
  switch (kind) {
    case ENTRY_DOWN:
    case ENTRY_HOLD:
      return {};
    case ENTRY_POINT:
      if (equal_ignoring_case(field, kUnpublished)) return {};
      break;
    default:
      break;
  }
  if (plain_phone(field, length, cfg.min_phone_parts)) return {};
  return examine_phone(cfg.min_phone_parts, field);
}

EntryFault check_baud_field(const RunConfig& cfg, const char*& field, std::size_t length, int& /*kind*/,
                            int& /*number*/) {
  if (lookup_keyword(std::string_view(field, length), cfg.baud_rate_table) == 0) return {};
  return entry_fault(1, FIELD_BAUD_RATE, "Invalid baud rate -- \"%s\"", field);
}

}  // namespace vx
