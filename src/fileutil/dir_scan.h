// Directory scans by wildcard pattern: plain files only, never directories.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vx {
class Env;

struct DirScan {
  std::vector<std::string> names;  // the matches, sorted by name
  std::size_t next = 0;
  std::string found_name;          // set by find_first_match
  // Set when the directory could not be read: no names then, and that is
  // not an empty directory.
  bool failed = false;
  std::string error;
};

// First matching name (bare, without directory), or null.
const std::string* scan_first(Env& env, DirScan& scan, const std::string& dir,
                              const std::string& pattern);
const std::string* scan_next(DirScan& scan);
void scan_end(DirScan& scan);
// The scan with found_name set, or null when nothing matches.
DirScan* find_first_match(Env& env, DirScan& scan, const std::string& dir,
                          const std::string& pattern);

}  // namespace vx
