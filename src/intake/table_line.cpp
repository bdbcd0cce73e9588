#include "intake/table_line.h"

#include <climits>
#include <cstring>
#include <vector>

#include "config/statement_tables.h"
#include "msg/address.h"
#include "core/text_numbers.h"
#include "core/keywords.h"

namespace vx {

const KeywordEntry list_type_keywords[] = {
    {"MASTER", 3, 0}, {"COMPOSITE", 3, 0}, {"ZONE", 3, 1}, {"REGION", 3, 2},
    {"NETWORK", 3, 3}, {"HUB", 3, 4},      {"NODE", 3, 5}, {nullptr, 0, -1},
};

namespace {

// White space as the scan conversions of the C library see it.
bool is_scan_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class FieldScanner {
 public:
  explicit FieldScanner(std::string_view text) : text_(text) {}

  void skip_space() {
    while (pos_ < text_.size() && is_scan_space(text_[pos_])) ++pos_;
  }
  bool at_end() const { return pos_ >= text_.size(); }

  // "%Ns": skips white space, then takes at most width characters up to the
  // next white space. False at the end of the text.
  bool word(std::size_t width, std::string& out) {
    skip_space();
    if (at_end()) return false;
    std::size_t start = pos_;
    while (pos_ < text_.size() && pos_ - start < width && !is_scan_space(text_[pos_])) ++pos_;
    out.assign(text_.substr(start, pos_ - start));
    return true;
  }

  // "%d": white space, one sign, decimal digits. Every digit is consumed; a
  // value beyond the range of int is held at its limit. Returns 1 when read,
  // 0 on a matching failure, -1 at the end of the text.
  int number(int& out, bool& overflow, std::string& text) {
    skip_space();
    if (at_end()) return -1;
    const std::size_t start = pos_;
    bool negative = false;
    if (text_[pos_] == '+' || text_[pos_] == '-') {
      negative = text_[pos_] == '-';
      ++pos_;
    }
    if (at_end() || text_[pos_] < '0' || text_[pos_] > '9') return 0;
    // Accumulated as a negative value, whose range reaches INT_MIN.
    long long value = 0;
    overflow = false;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      if (!overflow) {
        value = value * 10 - (text_[pos_] - '0');
        if (value < static_cast<long long>(INT_MIN)) overflow = true;
      }
      ++pos_;
    }
    if (negative) {
      out = overflow ? INT_MIN : static_cast<int>(value);
    } else if (overflow || -value > INT_MAX) {
      overflow = true;
      out = INT_MAX;
    } else {
      out = static_cast<int>(-value);
    }
    text.assign(text_.substr(start, pos_ - start));
    return 1;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

TableFields scan_table_fields(std::string_view line) {
  TableFields f;
  FieldScanner scan(line);
  // Like sscanf, a text that ends before the first conversion counts -1.
  if (!scan.word(kTableTypeWidth, f.type_word)) {
    f.fields = -1;
    return f;
  }
  f.fields = 1;
  if (scan.number(f.number, f.number_overflow, f.number_text) != 1) return f;
  f.fields = 2;
  if (!scan.word(kTableNameWidth, f.file_name)) return f;
  f.fields = 3;
  if (!scan.word(kTableAddressWidth, f.address_text)) return f;
  f.fields = 4;
  return f;
}

bool read_table_line(std::string_view raw, int make_kind, TableLine& out) {
  out = TableLine{};
  std::size_t nul = raw.find('\0');
  if (nul != std::string_view::npos) raw = raw.substr(0, nul);
  std::size_t semicolon = raw.find(';');
  if (semicolon != std::string_view::npos) raw = raw.substr(0, semicolon);
  std::vector<char> buf(raw.begin(), raw.end());
  buf.push_back('\0');
  trim_trailing(buf.data());
  out.text = buf.data();
  if (out.text.empty()) return false;

  out.scan = scan_table_fields(out.text);
  for (char& c : out.scan.type_word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const int kind = lookup_keyword(out.scan.type_word, list_type_keywords);
  // A statement word that is no list type (or one never taken, MASTER) is
  // a statement written after FILES, whatever follows it.
  const bool statement = kind <= 0 && statement_rule_of(out.scan.type_word) != nullptr;
  static constexpr const char* kStatementAfterFiles =
      "\n -- A statement after FILES: statements go before the FILES line\n";
  if (out.scan.fields < 3) {
    out.error = TableLineError::kTooFew;
    out.message = out.text + (statement ? kStatementAfterFiles : "\n -- Too few parameters\n");
    return true;
  }
  out.kind = kind;
  if (make_kind >= out.kind) {
    out.error = TableLineError::kBadType;
    out.message = statement && kind < 0 ? out.text + kStatementAfterFiles
                                        : out.text + "\n -- \"" + out.scan.type_word + "\" is invalid list type\n";
    return true;
  }
  if (out.scan.fields == 4 && parse_net_address(out.scan.address_text, out.address) != 0) {
    out.error = TableLineError::kBadAddress;
    out.message = "Invalid NOTIFY address \"" + out.scan.address_text + "\"\n";
    return true;
  }
  // A number beyond the range of int would stand for another sub-segment
  // than the one written.
  if (out.scan.number_overflow && out.scan.number > 0) {
    out.error = TableLineError::kBadNumber;
    out.message = out.text + "\n -- \"" + out.scan.number_text + "\" is invalid list number\n";
    return true;
  }
  if (out.scan.number < 0) {
    out.error = TableLineError::kBadNumber;
    out.message = out.text + "\n -- \"" + std::to_string(out.scan.number) + "\" is invalid list number\n";
    return true;
  }
  return true;
}

}  // namespace vx
