#include "msg/tic_file.h"

#include <cstdio>

#include "msg/address.h"
#include "platform/host_paths.h"

namespace vx {

namespace {

// Days since 1970-01-01 as a proleptic Gregorian date.
void civil_from_days(long long days, int& year, int& month, int& day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::string utc_date_words(std::time_t t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const long long seconds = static_cast<long long>(t);
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int year = 0, month = 1, day = 1;
  civil_from_days(days, year, month, day);
  const long long weekday = ((days % 7) + 11) % 7;  // 1970-01-01 was a Thursday
  char text[64];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[weekday], kMonths[month - 1], day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60), year);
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
  line("Path", own + " " + std::to_string(static_cast<long long>(tic.when)) + " " + utc_date_words(tic.when) + " UTC");
  line("Seenby", own);
  line("Seenby", hub);
  line("Pw", tic.password);
  return text;
}

std::string tic_field(std::string_view text, std::string_view keyword) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    if (platform::equal_ignoring_case(word, keyword)) return blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1));
    start = end + 1;
  }
  return {};
}

bool fits_tic_file_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

}  // namespace vx
