// The flags field examined flag by flag.
#include "nodelist/flags_check.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/keywords.h"
#include "nodelist/entry_error.h"
#include "platform/byte_scan.h"

namespace vx {

// Adding a flag is one row here.
const FlagRule flag_rules[] = {
    {"INA", FlagValue::ADDRESS},         {"IBN", FlagValue::ADDRESS},
    {"IFC", FlagValue::ADDRESS},         {"ITN", FlagValue::ADDRESS},
    {"IVM", FlagValue::ADDRESS},         {"IFT", FlagValue::ADDRESS},
    {"ITX", FlagValue::ADDRESS_OR_MAIL}, {"IUC", FlagValue::ADDRESS_OR_MAIL},
    {"IMI", FlagValue::ADDRESS_OR_MAIL}, {"ISE", FlagValue::ADDRESS_OR_MAIL},
    {"IEM", FlagValue::ADDRESS_OR_MAIL}, {nullptr, FlagValue::ADDRESS},
};

namespace {

constexpr std::size_t kMaxLabel = 63;
constexpr std::size_t kMaxHostName = 253;

// Character classes of the scans, one table lookup a character.
enum : std::uint8_t { CH_DIGIT = 1, CH_LETTER = 2, CH_DASH = 4, CH_DOT = 8, CH_MAIL = 16 };
constexpr auto kClasses = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = CH_DIGIT;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = CH_LETTER;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = CH_LETTER;
  t['-'] = CH_DASH;
  t['.'] = CH_DOT;
  // The other characters of the name part of an e-mail address.
  for (const char* c = "!#$%&'*+/=?^_`{|}~"; *c != '\0'; ++c) t[static_cast<unsigned char>(*c)] = CH_MAIL;
  return t;
}();
std::uint8_t char_class(char c) { return kClasses[static_cast<unsigned char>(c)]; }

bool is_hex(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Four numbers 0 to 255 joined by dots.
bool is_ipv4(std::string_view text) {
  int parts = 0;
  std::size_t i = 0;
  for (;;) {
    std::size_t start = i;
    int value = 0;
    while (i < text.size() && ascii_digit(text[i]) && i - start < 3) value = value * 10 + (text[i++] - '0');
    if (i == start || value > 255 || (i < text.size() && ascii_digit(text[i]))) return false;
    ++parts;
    if (i == text.size()) return parts == 4;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
}

// Groups of one to four hex digits joined by ':', eight of them, or fewer
// with one "::" standing for the rest; the last two may be a dotted IPv4
// address.
bool is_ipv6(std::string_view text) {
  int groups = 0;
  bool gap = false;
  std::size_t i = 0;
  if (text.substr(0, 2) == "::") {
    gap = true;
    i = 2;
    if (i == text.size()) return true;
  } else if (text.empty() || text[0] == ':') {
    return false;
  }
  for (;;) {
    std::size_t start = i;
    while (i < text.size() && is_hex(text[i]) && i - start < 5) ++i;
    if (i < text.size() && text[i] == '.') {
      // A trailing IPv4 address takes the room of two groups.
      if (!is_ipv4(text.substr(start))) return false;
      groups += 2;
      break;
    }
    if (i == start || i - start > 4) return false;
    ++groups;
    if (i == text.size()) break;
    if (text[i] != ':') return false;
    ++i;
    if (i < text.size() && text[i] == ':') {
      if (gap) return false;
      gap = true;
      ++i;
      if (i == text.size()) break;
    } else if (i == text.size()) {
      return false;  // a single trailing ':'
    }
  }
  return gap ? groups < 8 : groups == 8;
}

// A host name read from the start of a text: labels of letters, digits and
// '-' joined by dots, up to the first other character (or the end).
struct NameScan {
  std::size_t end = 0;          // where the name stops
  const char* fault = nullptr;  // the first fault of its labels
  bool numeric = false;         // digits and dots only: meant as an IPv4 address
  bool dotted = false;
};

// Labels are at most 63 characters, not beginning or ending with '-', and
// at most 253 characters in all; one trailing dot is allowed (also before a
// ':').
NameScan scan_name(std::string_view text) {
  NameScan scan;
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::uint8_t seen = 0;
  for (;;) {
    const std::size_t start = i;
    std::uint8_t cls;
    while (i < n && ((cls = char_class(text[i])) & (CH_DIGIT | CH_LETTER | CH_DASH)) != 0) {
      seen |= cls;
      ++i;
    }
    if (scan.fault == nullptr) {
      if (i == start) {
        scan.fault = start == 0 && (i == n || text[i] != '.' || i + 1 == n) ? "empty host name"
                                                                            : "empty label in host name";
      } else if (text[start] == '-') {
        scan.fault = "host name label begins with '-'";
      } else if (text[i - 1] == '-') {
        scan.fault = "host name label ends with '-'";
      } else if (i - start > kMaxLabel) {
        scan.fault = "host name label longer than 63 characters";
      }
    }
    if (i == n || text[i] != '.') break;
    scan.dotted = true;
    ++i;
    if (i == n || text[i] == ':') {
      if (scan.fault == nullptr && i == 1) scan.fault = "empty host name";
      break;  // the trailing dot
    }
  }
  scan.end = i;
  scan.numeric = (seen & CH_DIGIT) != 0 && (seen & (CH_LETTER | CH_DASH)) == 0;
  const std::size_t length = i > 0 && text[i - 1] == '.' ? i - 1 : i;
  if (scan.fault == nullptr && length > kMaxHostName) scan.fault = "host name longer than 253 characters";
  return scan;
}

// What is wrong with the host name (or IPv4 address) that the scan read.
const char* name_fault(std::string_view text, const NameScan& scan) {
  if (scan.numeric) return is_ipv4(text.substr(0, scan.end)) ? nullptr : "bad IPv4 address";
  return scan.fault;
}

bool is_mail_name_char(char c) {
  return char_class(c) != 0;
}

}  // namespace

const char* port_fault(std::string_view text) {
  if (text.empty()) return "empty port";
  long value = 0;
  for (char c : text) {
    if (!ascii_digit(c)) return "port not a number";
    if (value <= 65535) value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return "port not in range 1 to 65535";
  return nullptr;
}

const char* host_fault(std::string_view text) {
  if (!text.empty() && text.front() == '[') {
    if (text.size() < 2 || text.back() != ']' || !is_ipv6(text.substr(1, text.size() - 2)))
      return "bad IPv6 address";
    return nullptr;
  }
  const NameScan scan = scan_name(text);
  if (scan.end != text.size()) return "bad character in host name";
  return name_fault(text, scan);
}

const char* address_fault(std::string_view text) {
  if (text.empty()) return "empty value after ':'";
  std::size_t host_end = 0;
  if (text.front() == '[') {
    // An IPv6 address ends at ']'.
    while (host_end < text.size() && text[host_end] != ']') ++host_end;
    if (host_end == text.size()) return "bad IPv6 address";
    ++host_end;
    if (const char* fault = host_fault(text.substr(0, host_end))) return fault;
    if (host_end == text.size()) return nullptr;
    if (text[host_end] != ':') return "bad IPv6 address";
  } else {
    const NameScan scan = scan_name(text);
    // A value of digits alone is a port.
    if (scan.numeric && !scan.dotted && scan.end == text.size()) return port_fault(text);
    host_end = scan.end;
    if (host_end != text.size() && text[host_end] != ':') return "bad character in host name";
    if (const char* fault = name_fault(text, scan)) return fault;
    if (host_end == text.size()) return nullptr;
  }
  return port_fault(text.substr(host_end + 1));
}

const char* mail_fault(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return "bad e-mail address";
  const std::string_view name = text.substr(0, at);
  if (name.empty() || name.front() == '.' || name.back() == '.') return "bad e-mail address";
  for (char c : name)
    if (!is_mail_name_char(c)) return "bad e-mail address";
  const std::string_view host = text.substr(at + 1);
  if (host.empty() || host.find('@') != std::string_view::npos) return "bad e-mail address";
  return host_fault(host);
}

namespace {

// The rule of a flag that has one, else null. Only flags with a value are
// looked up; the first letter settles most rows at once.
const FlagRule* find_rule(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const FlagRule* rule = flag_rules; rule->name != nullptr; ++rule) {
    if (rule->name[0] != name[0]) continue;
    std::size_t i = 1;
    while (i < name.size() && rule->name[i] == name[i]) ++i;
    if (i == name.size() && rule->name[i] == '\0') return rule;
  }
  return nullptr;
}

// What is wrong with the value of a known flag, or null.
const char* value_fault(const FlagRule& rule, std::string_view value, bool mail) {
  if (!mail) return address_fault(value);
  if (rule.value == FlagValue::ADDRESS_OR_MAIL) return mail_fault(value);
  return "no e-mail address allowed on this flag";
}

}  // namespace

namespace {

// The flags of one field seen so far, to find one written twice: each with a
// key of its length and first bytes, so that most comparisons take one step.
// A line holds at most a few hundred flags.
class FlagScan {
 public:
  FlagScan(EntryFault& fault, const char* field, const char* field_end)
      : fault_(fault), field_(field), field_end_(field_end) {}

  // One flag of the field; false (with the message set) when it is faulty.
  // A value already known to be sound is not looked at again. The common
  // way through is compiled into the caller; the rarer ones are calls.
  [[gnu::always_inline]] bool take(const char* start, const char* end, const char* colon, bool mail,
                                   bool sound_value = false) {
    const std::size_t length = static_cast<std::size_t>(end - start);
    if (length == 0) return empty_flag();
    std::uint64_t key = 0;
    const std::size_t head = length < 7 ? length : 7;  // the bytes in the key
    if (std::endian::native == std::endian::little && field_end_ - start >= 8) {
      // The word may take bytes of the next flags: they are masked off.
      key = load_word(start) & bits_below(8 * head);
    } else {
      for (std::size_t k = 0; k < head; ++k)
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(start[k])) << (8 * k);
    }
    key |= static_cast<std::uint64_t>(length < 255 ? length : 255) << 56;
    // One bit of the key's hash for each flag seen: most flags meet no
    // other with their bit, and are not compared at all.
    const std::uint64_t bit = std::uint64_t{1} << ((key * 0x9E3779B97F4A7C15ULL) >> 58);
    const bool maybe_seen = (hashes_ & bit) != 0;
    hashes_ |= bit;
    if (maybe_seen && seen_before(key, start, length)) return false;
    if (count_ < kMaxFlags) seen_[count_++] = {key, start, length};
    if (colon == nullptr || sound_value) return true;  // a flag without a value is always sound
    return value_sound(start, end, colon, mail);
  }

 private:
  [[gnu::noinline]] bool empty_flag() {
    fault_ = entry_fault(Severity::kRefused, FIELD_FLAGS, "Empty flag in \"%s\"", field_);
    return false;
  }

  // Whether the flag was written before (the message then set).
  [[gnu::noinline]] bool seen_before(std::uint64_t key, const char* start, std::size_t length) {
    for (int i = 0; i < count_; ++i) {
      if (seen_[i].key != key || seen_[i].length != length) continue;
      std::size_t k = 7;
      while (k < length && seen_[i].start[k] == start[k]) ++k;
      if (k >= length) {
        fault_ = entry_fault(Severity::kRefused, FIELD_FLAGS, "Flag \"%.*s\" written twice", static_cast<int>(length), start);
        return true;
      }
    }
    return false;
  }

  // The value of a flag, looked at by the flag's rule.
  [[gnu::noinline]] bool value_sound(const char* start, const char* end, const char* colon, bool mail) {
    const FlagRule* rule = find_rule(std::string_view(start, static_cast<std::size_t>(colon - start)));
    if (rule == nullptr) return true;
    const char* fault = value_fault(*rule, std::string_view(colon + 1, static_cast<std::size_t>(end - colon - 1)), mail);
    if (fault == nullptr) return true;
    fault_ = entry_fault(Severity::kRefused, FIELD_FLAGS, "Invalid flag \"%.*s\" -- %s", static_cast<int>(end - start), start, fault);
    return false;
  }

  static constexpr int kMaxFlags = 1024;
  struct Seen {
    std::uint64_t key;
    const char* start;
    std::size_t length;
  };
  EntryFault& fault_;
  const char* field_;
  const char* field_end_;
  Seen seen_[kMaxFlags];
  int count_ = 0;
  std::uint64_t hashes_ = 0;
};

// The bytes of a flags field of up to 64 characters by class, a bit each.
struct FieldMasks {
  FieldMasks(CpuLevel level, const char* field, std::size_t length) {
    const ByteBlock64 block(level, field, length);
    commas = block.equal(',');
    colons = block.equal(':');
    ats = block.equal('@');
    dots = block.equal('.');
    dashes = block.equal('-');
    named = block.letters() | dashes;
    digits = block.between('0', '9');
  }
  std::uint64_t commas;
  std::uint64_t colons;
  std::uint64_t ats;
  std::uint64_t dots;
  std::uint64_t dashes;
  std::uint64_t named;  // letters and '-'
  std::uint64_t digits;
};

// Whether [from, to) holds a sound port.
bool plain_port(const char* field, std::size_t from, std::size_t to) {
  return port_fault(std::string_view(field + from, to - from)) == nullptr;
}

// Whether the value [from, to) of a flag is an address of the common form,
// sound as it stands: a port; or a host name (labels of letters, digits and
// '-' joined by single dots, none beginning or ending with '-', no dot
// first and at most one last, at most 63 characters) or an IPv4 address,
// with or without ":port". False says nothing: the value is then examined
// in full.
bool plain_address(const FieldMasks& m, const char* field, std::size_t from, std::size_t to) {
  if (to <= from) return false;
  const std::uint64_t value = bits_below(to) & ~bits_below(from);
  const std::uint64_t stops = ~(m.named | m.digits | m.dots) & value;
  const std::size_t host_end = stops != 0 ? static_cast<std::size_t>(std::countr_zero(stops)) : to;
  if (host_end == from || host_end - from > kMaxLabel) return false;
  if (host_end != to && ((m.colons >> host_end) & 1) == 0) return false;
  std::uint64_t host = bits_below(host_end) & ~bits_below(from);
  const bool named = (m.named & host) != 0;
  // A name may end in one dot.
  const std::size_t body_end = named && ((m.dots >> (host_end - 1)) & 1) != 0 ? host_end - 1 : host_end;
  if (body_end == from) return false;
  host = bits_below(body_end) & ~bits_below(from);
  const std::uint64_t first = std::uint64_t{1} << from;
  const std::uint64_t last = std::uint64_t{1} << (body_end - 1);
  const std::uint64_t dots = m.dots & host;
  if ((dots & (first | last)) != 0 || (dots & (dots >> 1)) != 0) return false;
  if (!named) {
    // Digits alone are a port; digits and dots an IPv4 address.
    if (dots == 0) return host_end == to && plain_port(field, from, to);
    if (!is_ipv4(std::string_view(field + from, host_end - from))) return false;
  } else {
    const std::uint64_t starts = first | ((dots << 1) & host);
    const std::uint64_t ends = (dots >> 1) | last;
    if ((m.dashes & (starts | ends)) != 0) return false;
  }
  return host_end == to || plain_port(field, host_end + 1, to);
}

// Whether the value [from, to) is an e-mail address of the common form,
// sound as it stands: a name (neither first nor last a dot), one '@', and a
// host name of the common form. False says nothing, as above.
bool plain_mail(const FieldMasks& m, const char* field, std::size_t from, std::size_t to) {
  const std::uint64_t ats = m.ats & bits_below(to) & ~bits_below(from);
  if (ats == 0 || (ats & (ats - 1)) != 0) return false;
  const auto at = static_cast<std::size_t>(std::countr_zero(ats));
  if (at == from || field[from] == '.' || field[at - 1] == '.') return false;
  for (std::size_t i = from; i < at; ++i) {
    if (!is_mail_name_char(field[i])) return false;
  }
  const std::uint64_t host = bits_below(to) & ~bits_below(at + 1);
  if ((m.colons & host) != 0 || (m.named & host) == 0) return false;
  return plain_address(m, field, at + 1, to);
}

}  // namespace

EntryFault check_flags_field(CpuLevel level, const char* flags, std::size_t length) {
  EntryFault fault;
  if (length == 0) return fault;
  FlagScan scan(fault, flags, flags + length);
  if (length <= 64 && byte_blocks_run(level)) {
    // The common field: its ',', ':' and '@' found at once, flag by flag
    // from the commas. Without the processor's instructions the classes
    // cost more than they save: the field then takes the way below.
    const FieldMasks masks(level, flags, length);
    std::uint64_t commas = masks.commas;
    std::size_t from = 0;
    for (;;) {
      const std::size_t to = commas != 0 ? static_cast<std::size_t>(std::countr_zero(commas)) : length;
      const std::uint64_t flag = bits_below(to) & ~bits_below(from);
      const std::uint64_t colon = masks.colons & flag;
      const bool mail = (masks.ats & flag) != 0;
      const auto value = static_cast<std::size_t>(std::countr_zero(colon)) + 1;
      bool sound = false;
      if (colon != 0 && !mail) {
        sound = plain_address(masks, flags, value, to);
      } else if (colon != 0) {
        // An e-mail address is sound only on a flag that may carry one.
        const FlagRule* rule = find_rule(std::string_view(flags + from, value - 1 - from));
        sound = rule != nullptr && rule->value == FlagValue::ADDRESS_OR_MAIL && plain_mail(masks, flags, value, to);
      }
      if (!scan.take(flags + from, flags + to, colon != 0 ? flags + value - 1 : nullptr, mail, sound)) return fault;
      if (commas == 0) return fault;
      commas &= commas - 1;
      from = to + 1;
    }
  }
  const char* const end = flags + length;
  const char* start = flags;
  const char* colon = nullptr;
  bool mail = false;
  // The places of ',', ':' and '@' decide everything; they are found eight
  // bytes at a time while whole words fit in the field.
  auto mark = [&](const char* q) {
    if (*q == ',') {
      if (!scan.take(start, q, colon, mail)) return false;
      start = q + 1;
      colon = nullptr;
      mail = false;
    } else if (*q == ':') {
      if (colon == nullptr) colon = q;
    } else {
      mail = true;
    }
    return true;
  };
  const char* p = flags;
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      const std::uint64_t v = load_word(p);
      std::uint64_t marks = bytes_equal(v, ',') | bytes_equal(v, ':') | bytes_equal(v, '@');
      for (; marks != 0; marks &= marks - 1) {
        if (!mark(p + std::countr_zero(marks) / 8)) return fault;
      }
    }
  }
  for (; p < end; ++p) {
    if ((*p == ',' || *p == ':' || *p == '@') && !mark(p)) return fault;
  }
  scan.take(start, end, colon, mail);
  return fault;
}

}  // namespace vx
