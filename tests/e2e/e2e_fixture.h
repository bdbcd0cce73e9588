// A coordinator's tree for first runs of the real binary. Drive C: is a
// temporary directory; the coordinator works in C:\NL (the process starts
// there) with the subdirectories MASTER and OUT. The clock stands at
// Wednesday 15 March 2000, 12:00 UTC, so the list is published on Friday
// 17 March 2000 with day number 077.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vx::e2e {

using test::crc5;
using test::message_header_bytes;
using test::MessageHeaderFields;

inline const char* const kNow = "953121600";  // Wednesday 15 March 2000 12:00:00 UTC
inline const char* const kBanner =
    "Vorlix -- Version 1.00\nNodelist processing for network coordinators; free to use and to pass on\n";

// The header line up to its CRC field, for a list named name ("Host", "Zone",
// a network name) published on Friday 17 March 2000.
inline std::string header_077(const std::string& name) {
  return ";A " + name + " Nodelist for Friday, March 17, 2000 -- Day number 077 : ";
}

inline std::string begin_line(const std::string& outfile) {
  return "Begin processing " + outfile + " -- 12:00, Wednesday, March 15, 2000\n\n";
}

// Lines joined with CR LF, each one ended by it.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A finished list: header with the CRC of the body, the body, the end-of-file byte.
inline std::string list_file(const std::string& header, const std::string& body) {
  return header + crc5(body) + "\r\n" + body + "\x1A";
}

inline std::string crc_line(const std::string& body) { return "\nCRC = " + crc5(body) + "\n\n"; }

// A host program found on PATH (the archiver "arc").
inline std::string host_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t colon = rest.find(':', start);
    if (colon == std::string::npos) colon = rest.size();
    std::filesystem::path candidate = std::filesystem::path(rest.substr(start, colon - start)) / name;
    if (!candidate.empty() && std::filesystem::exists(candidate)) return candidate.string();
    start = colon + 1;
  }
  return name;
}

// Every run that comes to its end prints a summary block before its CRC
// line: it is taken out of r.out into r.summary (its lines without the line
// feed before the block), so that comparisons of the whole console output
// keep to what the steps of the run print.
inline void take_summary(test::ProcessResult& r) {
  const std::string start = "\nSummary of the run:\n";
  const std::size_t at = r.out.find(start);
  if (at == std::string::npos) return;
  std::size_t end = r.out.find("\nCRC = ", at + 1);
  if (end == std::string::npos) end = r.out.size();
  r.summary = r.out.substr(at + 1, end - at - 1);
  r.out.erase(at, end - at);
}

// text with each program path on drive C: ("C:\NL\OUT\X", up to a quote or
// the line end) written as the host path the run shows for it, drive C:
// being root. Names are taken as they are: the tests make their files in the
// letter case they write them here.
inline std::string host_paths(const std::string& text, const std::string& root) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t found = text.find("C:\\"); found != std::string::npos; found = text.find("C:\\", at)) {
    out.append(text, at, found - at);
    std::size_t end = text.find_first_of("\"\n", found);
    if (end == std::string::npos) end = text.size();
    std::string path = text.substr(found + 2, end - found - 2);
    for (char& c : path)
      if (c == '\\') c = '/';
    if (path == "/") path.clear();
    out += root + path;
    at = end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

class Tree : public ::testing::Test {
 protected:
  Tree() {
    dir.mkdir("NL/MASTER");
    dir.mkdir("NL/OUT");
  }

  // Runs vorlix with args in C:\NL at the given moment.
  // The summary block is taken out of the output (take_summary); a run that
  // printed its CRC line must have printed the block.
  test::ProcessResult run(const std::vector<std::string>& args, const std::string& now = kNow) {
    test::ProcessResult r = test::run_process(test::vorlix_binary(), args, dir.host("NL"),
                                              {{"VORLIX_DRIVE_C", dir.path().string()}, {"VORLIX_NOW", now}, {"TZ", "UTC"}});
    take_summary(r);
    if (r.out.find("\nCRC = ") != std::string::npos) {
      EXPECT_FALSE(r.summary.empty()) << r.out;
    }
    return r;
  }

  void write(const std::string& relative, const std::string& bytes) const { dir.write(relative, bytes); }
  std::string read(const std::string& relative) const { return dir.read(relative); }

  // Every plain file of the tree, relative to its root, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (e.is_regular_file()) names.push_back(std::filesystem::relative(e.path(), dir.path()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Expected console text with its program paths as the host shows them.
  std::string shown(const std::string& text) const { return host_paths(text, dir.path().string()); }

  // Standard error after the banner.
  static std::string after_banner(const std::string& err) {
    const std::string banner = kBanner;
    EXPECT_EQ(err.substr(0, banner.size()), banner);
    return err.size() >= banner.size() ? err.substr(banner.size()) : err;
  }

  test::TempDir dir;
};

}  // namespace vx::e2e
