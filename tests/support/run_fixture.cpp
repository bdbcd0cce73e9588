#include "support/run_fixture.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "run/list_frame.h"

namespace vx::test {

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string list_with_crc(const std::string& date, const std::string& day, const std::vector<std::string>& lines) {
  const std::string body = crlf_lines(lines);
  std::uint16_t crc = crc16_bytes(body.data(), body.size(), 0);
  crc = crc16_step(0, crc16_step(0, crc));
  char number[8];
  std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(crc));
  return ";A Host Nodelist for " + date + " -- Day number " + day + " : " + number + "\r\n" + body + "\x1A";
}

std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
  return names;
}

std::map<std::string, std::string> files_in(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files[e.path().filename().string()] = read_file(e.path());
  return files;
}

}  // namespace vx::test
