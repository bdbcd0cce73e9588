// The flags field examined flag by flag.
#include "nodelist/flags_check.h"

#include <cstring>

#include "nodelist/entry_error.h"
#include "core/run_context.h"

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Digits and dots only, with at least one digit: meant as an IPv4 address.
bool looks_numeric(std::string_view text) {
  bool digit = false;
  for (char c : text) {
    if (is_digit(c)) {
      digit = true;
    } else if (c != '.') {
      return false;
    }
  }
  return digit;
}

// Four numbers 0 to 255 joined by dots.
bool is_ipv4(std::string_view text) {
  int parts = 0;
  std::size_t i = 0;
  for (;;) {
    std::size_t start = i;
    int value = 0;
    while (i < text.size() && is_digit(text[i]) && i - start < 3) value = value * 10 + (text[i++] - '0');
    if (i == start || value > 255 || (i < text.size() && is_digit(text[i]))) return false;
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

// Labels of letters, digits and '-' (not at either end of a label), each at
// most 63 characters, at most 253 in all; one trailing dot allowed.
const char* dns_name_fault(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (text.empty()) return "empty host name";
  if (text.size() > kMaxHostName) return "host name longer than 253 characters";
  std::size_t label = 0;
  char last = '.';
  for (char c : text) {
    if (c == '.') {
      if (label == 0) return "empty label in host name";
      if (last == '-') return "host name label ends with '-'";
      label = 0;
    } else if (is_letter(c) || is_digit(c) || c == '-') {
      if (label == 0 && c == '-') return "host name label begins with '-'";
      if (++label > kMaxLabel) return "host name label longer than 63 characters";
    } else {
      return "bad character in host name";
    }
    last = c;
  }
  if (last == '-') return "host name label ends with '-'";
  return nullptr;
}

bool is_mail_name_char(char c) {
  return is_letter(c) || is_digit(c) || (c != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~.", c) != nullptr);
}

}  // namespace

const char* port_fault(std::string_view text) {
  if (text.empty()) return "empty port";
  long value = 0;
  for (char c : text) {
    if (!is_digit(c)) return "port not a number";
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
  if (looks_numeric(text)) return is_ipv4(text) ? nullptr : "bad IPv4 address";
  return dns_name_fault(text);
}

const char* address_fault(std::string_view text) {
  if (text.empty()) return "empty value after ':'";
  if (looks_numeric(text) && text.find('.') == std::string_view::npos) return port_fault(text);
  std::size_t host_end;
  if (text.front() == '[') {
    host_end = text.find(']');
    if (host_end == std::string_view::npos) return "bad IPv6 address";
    ++host_end;
  } else {
    host_end = text.find(':');
    if (host_end == std::string_view::npos) host_end = text.size();
  }
  if (const char* fault = host_fault(text.substr(0, host_end))) return fault;
  if (host_end == text.size()) return nullptr;
  if (text[host_end] != ':') return "bad IPv6 address";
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

// The rule of a flag that has one, else null. Only flags beginning with 'I'
// are in the table today; the test of the first letter keeps the common
// flags (CM, XA, V34 ...) off the table walk.
const FlagRule* find_rule(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const FlagRule* rule = flag_rules; rule->name != nullptr; ++rule) {
    if (rule->name[0] == name[0] && name == rule->name) return rule;
  }
  return nullptr;
}

// What is wrong with the value of a known flag, or null.
const char* value_fault(const FlagRule& rule, std::string_view value) {
  if (rule.value == FlagValue::ADDRESS_OR_MAIL && value.find('@') != std::string_view::npos)
    return mail_fault(value);
  if (value.find('@') != std::string_view::npos) return "no e-mail address allowed on this flag";
  return address_fault(value);
}

}  // namespace

int check_flags_field(Run& run, const char* flags) {
  if (*flags == '\0') return 0;
  // A line holds at most a few hundred flags; the ones seen so far are kept
  // to find one written twice.
  constexpr int kMaxFlags = 1024;
  const char* starts[kMaxFlags];
  std::size_t lengths[kMaxFlags];
  int count = 0;
  const char* p = flags;
  for (;;) {
    const char* start = p;
    while (*p != ',' && *p != '\0') ++p;
    const std::size_t length = static_cast<std::size_t>(p - start);
    if (length == 0) {
      set_entry_error(run, "Empty flag in \"%s\"", flags);
      return 1;
    }
    const std::string_view flag(start, length);
    for (int i = 0; i < count; ++i) {
      if (lengths[i] == length && std::memcmp(starts[i], start, length) == 0) {
        set_entry_error(run, "Flag \"%.*s\" written twice", static_cast<int>(length), start);
        return 1;
      }
    }
    if (count < kMaxFlags) {
      starts[count] = start;
      lengths[count] = length;
      ++count;
    }
    const std::size_t colon = flag.find(':');
    if (const FlagRule* rule = find_rule(flag.substr(0, colon))) {
      if (colon != std::string_view::npos) {
        if (const char* fault = value_fault(*rule, flag.substr(colon + 1))) {
          set_entry_error(run, "Invalid flag \"%.*s\" -- %s", static_cast<int>(length), start, fault);
          return 1;
        }
      }
    }
    if (*p == '\0') return 0;
    ++p;
  }
}

}  // namespace vx
