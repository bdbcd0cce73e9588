/*
 * Shows the result of a checked file as text, gcc lines or JSON. The text and gcc printers pass
 * names through shown_name and messages through one_line, while JSON leaves the escaping of names
 * to the library. The JSON document is written in pieces, so the calls must come in order: the
 * opening, each file with first set for the first one only, then the closing. field_column serves
 * earlier, when a fault is collected, to turn a field index into the column shown here.
 */
#include "check/check_report.h"

#include <nlohmann/json.hpp>

#include "core/text_numbers.h"
#include "nodelist/entry_kind.h"
#include "platform/stream.h"

namespace vx {

namespace {


constexpr const char* kRejected = "the whole file would be rejected";

// A message on one line: no line end, control characters shown as '?'.
std::string one_line(const std::string& text) {
  // Trailing line ends go before the replacement below, so they vanish instead of turning into
  // blanks: "a\tb\n" becomes "a b".
  std::string s = text;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  for (char& c : s) {
    // Without the cast, bytes above 0x7F would be negative where char is signed, and would be
    // taken for control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = u == '\n' || u == '\t' ? ' ' : '?';
  }
  return s;
}

// A file name as shown in text and gcc lines: control characters written
// as escapes ("\n", "\x1b"), so that a name can never begin a line of its
// own nor send the terminal a command.
std::string shown_name(const std::string& name) {
  std::string s;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      s += c;
    } else if (c == '\n') {
      s += "\\n";
    } else if (c == '\r') {
      s += "\\r";
    } else if (c == '\t') {
      s += "\\t";
    } else {
      static const char kHex[] = "0123456789abcdef";
      s += "\\x";
      s += kHex[u >> 4];
      s += kHex[u & 15];
    }
  }
  return s;
}

const char* verdict_word(CheckStatus status) {
  switch (status) {
    case CheckStatus::kClean:
      return "clean";
    case CheckStatus::kFaults:
      return "faults";
    case CheckStatus::kRejected:
      return "rejected";
    // Leaves the switch, so that a value outside the enumeration is also told as "not checked".
    case CheckStatus::kNotRead:
      break;
  }
  return "not checked";
}

}  // namespace

int field_column(const std::string& line, int field) {
  if (field < 0) return 1;
  std::size_t end = line.size();
  while (end > 0 && is_blank(static_cast<unsigned char>(line[end - 1]))) --end;
  std::size_t pos = 0;
  // Each round steps over one separator. For field 2 of "Host,100, Name", pos goes 0, 5, 9; the
  // blank is then skipped and the column is 11.
  for (int i = 0; i < field && pos < end; ++i) {
    while (pos < end && is_blank(static_cast<unsigned char>(line[pos]))) ++pos;
    const std::size_t separator = line.find_first_of(",\r\n", pos);
    // A line with too few fields stops at its trimmed end: field 5 of "Host,100" gives column 9,
    // just past the text.
    pos = separator == std::string::npos || separator >= end ? end : separator + 1;
  }
  while (pos < end && is_blank(static_cast<unsigned char>(line[pos]))) ++pos;
  return static_cast<int>(pos) + 1;
}

const char* field_name(int field) {
  // The range test guards the array index; FIELD_LINE and other values outside it become "line".
  return field >= FIELD_KEYWORD && field <= FIELD_FLAGS ? kEntryFieldNames[field] : "line";
}

void print_text(Console out, Console err, const CheckedFile& file) {
  const std::string shown = shown_name(file.name);
  const char* name = shown.c_str();
  if (file.status == CheckStatus::kNotRead) {
    // An unread file is told on err, and none of its faults are printed.
    err.printf("%s: cannot be read -- %s\n", name, one_line(file.reason).c_str());
    return;
  }
  for (const CheckFault& f : file.faults) {
    if (f.line == 0) {
      out.printf("%s: %s -- %s\n", name, f.warning ? "warning" : "error", one_line(f.message).c_str());
    } else {
      out.printf("%s:%ld: %s%s\n    %s\n", name, f.line, f.warning ? "warning -- " : "", one_line(f.message).c_str(),
                 f.text.c_str());
    }
  }
  if (file.faults_not_kept > 0) out.printf("%s: %ld further errors are not shown\n", name, file.faults_not_kept);
  if (file.status == CheckStatus::kRejected) out.printf("%s: %s -- %s\n", name, kRejected, one_line(file.reason).c_str());
}

void print_gcc(Console out, const CheckedFile& file) {
  const std::string shown = shown_name(file.name);
  const char* name = shown.c_str();
  for (const CheckFault& f : file.faults) {
    out.printf("%s:%ld:%d: %s: %s\n", name, f.line == 0 ? 1L : f.line, f.column,
               f.warning ? "warning" : "error", one_line(f.message).c_str());
  }
  if (file.faults_not_kept > 0) out.printf("%s:1:1: note: %ld further errors are not shown\n", name, file.faults_not_kept);
  if (file.status == CheckStatus::kRejected) {
    out.printf("%s:1:1: error: %s -- %s\n", name, kRejected, one_line(file.reason).c_str());
  } else if (file.status == CheckStatus::kNotRead) {
    out.printf("%s:1:1: error: cannot be read -- %s\n", name, one_line(file.reason).c_str());
  }
}

void print_json_begin(Console out) { out.puts("{\n  \"files\": ["); }

void print_json_file(Console out, const CheckedFile& file, bool first) {
  using nlohmann::json;
  json faults = json::array();
  // Starts from the faults not kept, so the total goes beyond the array: 990 errors kept and 250
  // not kept give 1240.
  long errors = file.faults_not_kept;
  long warnings = 0;
  for (const CheckFault& f : file.faults) {
    (f.warning ? warnings : errors) += 1;
    faults.push_back({
        {"line", f.line == 0 ? json(nullptr) : json(f.line)},
        {"column", f.line == 0 ? json(nullptr) : json(f.column)},
        {"field", f.line == 0 ? json(nullptr) : json(field_name(f.field))},
        {"severity", f.warning ? "warning" : "error"},
        {"rejects_file", f.rejects_file},
        {"message", one_line(f.message)},
        {"text", f.line == 0 ? json(nullptr) : json(f.text)},
    });
  }
  json expected = nullptr;
  // Without a usable kind, such as the default -1, "expected" stays null and list_type_names is
  // not indexed.
  if (file.expected_kind >= ENTRY_GLOBAL && file.expected_kind <= ENTRY_NODE) {
    expected = {{"kind", list_type_names[file.expected_kind]}, {"number", file.expected_number}};
  }
  json counts = {{"lines", file.lines}, {"entries", file.entries}, {"errors", errors}, {"warnings", warnings}};
  if (file.faults_not_kept > 0) counts["not_shown"] = file.faults_not_kept;
  // The library's default object type sorts its keys, so the output does not follow the order
  // written here.
  const json object = {
      {"file", file.name},
      {"upload", file.upload},
      {"member", file.member.empty() ? json(nullptr) : json(file.member)},
      {"status", check_exit_code(file.status)},
      {"verdict", verdict_word(file.status)},
      {"reason", file.reason.empty() ? json(nullptr) : json(one_line(file.reason))},
      {"expected", expected},
      {"counts", counts},
      {"faults", faults},
  };
  // As the whole document would show it: two levels in, four blanks.
  // Bytes of a list that are not UTF-8 are shown as U+FFFD rather than
  // making the document unreadable.
  const std::string text = object.dump(2, ' ', false, json::error_handler_t::replace);
  // The comma comes before each later file, so nothing has to know which file is the last.
  out.puts(first ? "\n    " : ",\n    ");
  std::size_t start = 0;
  // Line ends inside strings are escaped by dump, so those found here are layout only, and adding
  // blanks after them cannot alter a value.
  for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    out.puts(std::string_view(text).substr(start, nl + 1 - start));
    out.puts("    ");
    start = nl + 1;
  }
  out.puts(std::string_view(text).substr(start));
}

void print_json_end(Console out, bool any_file, CheckStatus status) {
  // With no file shown, the bracket closes at once and the array reads "[]".
  out.printf("%s],\n  \"status\": %d\n}\n", any_file ? "\n  " : "", check_exit_code(status));
}

}  // namespace vx
