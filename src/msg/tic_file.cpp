/*
 * Writes a TIC as keyword lines and reads single values back out of such text. tic_text sets the
 * order of the lines and takes two values from helpers here, replaces_pattern and utc_date_words.
 * tic_field goes the other way, scanning line by line, and no state is kept between calls.
 */
#include "msg/tic_file.h"

#include <cstdio>

#include "core/day_numbers.h"
#include "msg/address.h"
#include "platform/host_paths.h"

namespace vx {

std::string utc_date_words(const LocalTime& t) {
  // The names' first three letters, as asctime writes them.
  char text[64];
  // The day is padded to three places, which gives "Mar  5" two blanks and "Mar 16" one.
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", weekday_names[t.wday % 7], month_names[t.mon % 12],
                t.mday, t.hour, t.min, t.sec, t.year);
  return text;
}

std::string replaces_pattern(std::string_view name) {
  std::string pattern(name);
  const std::size_t dot = pattern.find_last_of('.');
  if (dot == std::string::npos) return pattern;
  for (std::size_t i = dot + 1; i < pattern.size(); ++i)
    if (pattern[i] >= '0' && pattern[i] <= '9') pattern[i] = '?';
  return pattern;
}

std::string tic_text(const TicFile& tic) {
  const std::string own = format_zone_net_node(tic.own);
  const std::string hub = format_zone_net_node(tic.hub);
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(tic.crc));
  std::string text;
  // An empty value still leaves the keyword and its blank, which tic_field reads back as empty.
  auto line = [&text](const char* keyword, const std::string& value) {
    text += keyword;
    text += ' ';
    text += value;
    text += "\r\n";
  };
  line("Area", tic.area);
  line("Origin", own);
  line("From", own);
  line("To", hub);
  line("File", tic.file);
  line("Replaces", replaces_pattern(tic.file));
  line("Desc", tic.desc);
  line("Size", std::to_string(tic.size));
  line("Crc", crc);
  line("Created", tic.created);
  line("Path", own + " " + std::to_string(static_cast<long long>(tic.when)) + " " + utc_date_words(tic.when_utc) + " UTC");
  line("Seenby", own);
  line("Seenby", hub);
  line("Pw", tic.password);
  return text;
}

std::string tic_field(std::string_view text, std::string_view keyword) {
  std::size_t start = 0;
  while (start < text.size()) {
    // A last line without a line feed counts too; start then passes the end and the loop stops.
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    // The whole first word must match, and the value keeps its later blanks.
    if (platform::equal_ignoring_case(word, keyword)) return blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1));
    start = end + 1;
  }
  return {};
}

bool fits_tic_file_name(std::string_view name) {
  if (name.empty()) return false;
  // Taken as unsigned, so bytes above 127 don't compare as negative and fail the blank test.
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

}  // namespace vx
