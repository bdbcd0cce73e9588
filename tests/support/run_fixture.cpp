/*
 * Builds list texts for tests and reads back what a directory holds, as sets and maps that compare
 * directly with expected values.
 */
#include "support/run_fixture.h"

#include <filesystem>

#include "support/expected_bytes.h"

namespace vx::test {

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string list_with_crc(const std::string& date, const std::string& day, const std::vector<std::string>& lines) {
  const std::string body = crlf_lines(lines);
  // The CRC covers only the lines with their CR LF, not the header or the closing 0x1A.
  return ";A Host Nodelist for " + date + " -- Day number " + day + " : " + crc5(body) + "\r\n" + body + "\x1A";
}

// Looks at one level only, without descending.
std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
  return names;
}

// Each entry is opened through read_file(), which throws if it cannot.
std::map<std::string, std::string> files_in(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files[e.path().filename().string()] = read_file(e.path());
  return files;
}

}  // namespace vx::test
