// A TIC file read strictly, as a file-echo hub's TIC processor reads one
// before it files the file beside it into the area.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vx::test {

struct CheckedTic {
  std::vector<std::pair<std::string, std::string>> lines;  // keyword, value, in order
  std::string field(const std::string& keyword) const;     // first value, "" when none
};

// The faults found in text (empty: none): every line ends in CR LF and is a
// keyword, a blank and a value; Area, Origin, From, To, File, Size, Crc and
// Pw are present once each; To is hub; File has no "/", "\" or ":"; Size
// and Crc (eight upper-case hex digits, zlib's CRC-32) match file_bytes,
// the file queued beside it.
std::vector<std::string> check_tic(const std::string& text, const std::string& hub, const std::string& file_bytes,
                                   CheckedTic* parsed = nullptr);

// zlib's CRC-32 of the bytes as eight upper-case hex digits.
std::string zlib_crc32_hex(const std::string& bytes);

}  // namespace vx::test
