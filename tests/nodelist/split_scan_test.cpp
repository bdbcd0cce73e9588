// split_entry scans lines a word or more at a time. Random lines
// made of the characters that matter (separators, blanks, high characters,
// digits, letters) must split exactly as a byte-by-byte reading splits them,
// whatever bytes lie behind the line in its buffer, at every processor level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "nodelist_fixture.h"

namespace vx {
namespace {

struct Split {
  Severity result = Severity::kNone;
  int kind = -99;
  int number = -99;
  std::vector<std::string> fields;  // the eight texts, or none for a blank or comment line
  std::string error;

  bool operator==(const Split&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Split& s) {
  os << "result " << static_cast<int>(s.result) << " kind " << s.kind << " number " << s.number << " error \"" << s.error << "\"";
  for (const auto& f : s.fields) os << " [" << f << "]";
  return os;
}

Split fields_of(const EntryFields& f, const EntryFault& fault, int kind, int number, bool entry) {
  Split s{fault.severity, kind, number, {}, fault.text};
  if (entry) {
    for (const std::string_view t : {f.keyword, f.number, f.system_name, f.location, f.operator_name, f.phone,
                                     f.baud_rate, f.flags}) {
      s.fields.push_back(t.data() != nullptr ? std::string(t) : "(null)");
    }
  }
  return s;
}

// The line read byte by byte: fields end at the first comma, CR, LF or the
// end; the field checks run in order until one fails.
Split reference_split(const RunConfig& cfg, char* line) {
  trim_trailing(line);
  if (line[0] == '\0') return {Severity::kNone, ENTRY_BLANK, -99, {}, ""};
  if (line[0] == ';') return {Severity::kNone, ENTRY_COMMENT, -99, {}, ""};
  EntryFields f;
  std::string_view* slots[7] = {&f.keyword, &f.number, &f.system_name, &f.location, &f.operator_name, &f.phone,
                           &f.baud_rate};
  int kind = -99;
  int number = -99;
  EntryFault fault;
  char* pos = line;
  for (int i = 0; i < 7; ++i) {
    char* start = skip_blanks(pos);
    char* end = start;
    while (*end != '\0' && *end != ',' && *end != '\r' && *end != '\n') ++end;
    pos = *end != '\0' ? end + 1 : end;
    *end = '\0';
    trim_trailing(start);
    *slots[i] = start;
    if (!fault) fault = field_checks[i](cfg, *slots[i], kind, number);
  }
  f.flags = skip_blanks(pos);
  if (!fault) f.keyword = cfg.kind_name(kind);
  return fields_of(f, fault, kind, number, true);
}

class SplitScan : public test::NodelistLevelTest {};
VX_AT_EVERY_LEVEL(SplitScan);

TEST_P(SplitScan, WordScanSplitsAsByteReading) {
  std::mt19937 random(77);
  const std::string pieces[] = {",", ",", ",", " ", "  ", "\t", "\r", "\n", "\xE9", "\x80", "-", "[", "]",
                                "0", "7", "12", "1-234-567-890", "9600", "24", "Host", "hub", "Pvt",
                                "Hold", "Zone", "abcdefgh", "Name With Blanks", "XA,CM", "\xC4rger"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Mostly well-formed node lines with random damage, some pure noise.
    if (round % 3 != 0) {
      text = std::string(round % 2 ? "" : "Hub") + "," + std::to_string(random() % 1000) + ",Sys Name,Some Place," +
             "Op Name,1-234-567-" + std::to_string(random() % 1000) + ",9600,CM,XA";
      for (int hits = static_cast<int>(random() % 4); hits > 0; --hits) {
        text.insert(random() % (text.size() + 1), pieces[random() % std::size(pieces)]);
      }
    } else {
      for (int n = static_cast<int>(random() % 40); n > 0; --n) text += pieces[random() % std::size(pieces)];
    }
    if (text.size() > static_cast<std::size_t>(kLineReadSize - 1)) text.resize(kLineReadSize - 1);
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());

    char other[kLineBufferSize] = {};
    std::memcpy(other, text.c_str(), text.size() + 1);
    const Split expected = reference_split(run.cfg, other);

    for (char stale : {'q', ' ', '\0'}) {
      char* buffer = this->line;
      std::memset(buffer, stale, kLineBufferSize);  // stale bytes behind the text
      std::memcpy(buffer, text.c_str(), text.size() + 1);
      int got_kind = -99;
      int got_number = -99;
      EntryFields f;
      const EntryFault got_fault = split_entry(run.cfg, cpu, buffer, f, got_kind, got_number);
      const bool entry = got_kind != ENTRY_BLANK && got_kind != ENTRY_COMMENT;
      ASSERT_EQ(fields_of(f, got_fault, got_kind, entry ? got_number : -99, entry), expected)
          << "text \"" << text << "\" with '" << stale << "' behind it";
    }
  }
}

}  // namespace
}  // namespace vx
