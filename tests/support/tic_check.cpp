/*
 * Splits the text of a TIC file into keyword and value pairs, then compares them with the expected
 * hub and the bytes of the file beside it. Faults are collected as messages, so one call can
 * report several.
 */
#include "support/tic_check.h"

#include <zlib.h>

#include <cstdio>

namespace vx::test {

std::string CheckedTic::field(const std::string& keyword) const {
  for (const auto& [k, v] : lines)
    if (k == keyword) return v;
  return {};
}

std::string zlib_crc32_hex(const std::string& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  char text[16];
  // Zero padding keeps leading zeros: a CRC of 0x1A2B gives "00001A2B".
  std::snprintf(text, sizeof text, "%08lX", crc);
  return text;
}

std::vector<std::string> check_tic(const std::string& text, const std::string& hub, const std::string& file_bytes,
                                   CheckedTic* parsed) {
  std::vector<std::string> faults;
  CheckedTic tic;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    // Testing lf == start first keeps lf - 1 from wrapping at byte 0 or reaching back into the
    // previous line. A bad line end stops the parsing, but the checks below still run on the lines
    // read so far.
    if (lf == std::string::npos || lf == start || text[lf - 1] != '\r') {
      faults.push_back("a line without CR LF at byte " + std::to_string(start));
      break;
    }
    const std::string line = text.substr(start, lf - 1 - start);
    start = lf + 1;
    const std::size_t blank = line.find(' ');
    // An empty value is refused too: "Pw " has its blank at 2 and size 3, so it is dropped here
    // and also counted below as appearing 0 times.
    if (blank == std::string::npos || blank == 0 || blank + 1 >= line.size()) {
      faults.push_back("not a keyword and a value: \"" + line + "\"");
      continue;
    }
    tic.lines.emplace_back(line.substr(0, blank), line.substr(blank + 1));
  }
  for (const char* required : {"Area", "Origin", "From", "To", "File", "Size", "Crc", "Pw"}) {
    int count = 0;
    for (const auto& [k, v] : tic.lines) count += k == required ? 1 : 0;
    if (count != 1) faults.push_back(std::string(required) + " appears " + std::to_string(count) + " times");
  }
  if (tic.field("To") != hub) faults.push_back("To is \"" + tic.field("To") + "\", not " + hub);
  if (tic.field("File").find_first_of("/\\:") != std::string::npos)
    faults.push_back("File has a directory or drive part: " + tic.field("File"));
  if (tic.field("Size") != std::to_string(file_bytes.size()))
    faults.push_back("Size " + tic.field("Size") + " but the file has " + std::to_string(file_bytes.size()) + " bytes");
  if (tic.field("Crc") != zlib_crc32_hex(file_bytes))
    faults.push_back("Crc " + tic.field("Crc") + " but the file's is " + zlib_crc32_hex(file_bytes));
  // Moved last because the checks above read tic; the caller gets the parsed lines even when there
  // are faults.
  if (parsed != nullptr) *parsed = std::move(tic);
  return faults;
}

}  // namespace vx::test
