// Directory scans: the plain files of a directory that match a pattern, in
// the listing's sorted order.
#include "fileutil/dir_scan.h"

#include "fileutil/paths.h"
#include "platform/env.h"

namespace vx {

const std::string* scan_first(Env& env, DirScan& scan, const std::string& dir,
                              const std::string& pattern) {
  // The search text is the directory, a separator and the pattern; a pattern
  // that carries a directory of its own is taken apart the same way.
  std::string search = dir;
  add_trailing_separator(search);
  search += pattern;
  std::size_t split = last_component(search);
  std::string search_dir = search.substr(0, split);
  strip_trailing_separator(search_dir);

  const Status listed = env.list_files(search_dir, search.substr(split), scan.names);
  scan.failed = !listed;
  scan.error = listed.message();
  if (scan.failed) scan.names.clear();
  scan.next = 0;
  return scan_next(scan);
}

const std::string* scan_next(DirScan& scan) {
  if (scan.next >= scan.names.size()) return nullptr;
  return &scan.names[scan.next++];
}

void scan_end(DirScan& scan) {
  scan.names.clear();
  scan.next = 0;
}

DirScan* find_first_match(Env& env, DirScan& scan, const std::string& dir,
                          const std::string& pattern) {
  const std::string* name = scan_first(env, scan, dir, pattern);
  if (name == nullptr) return nullptr;
  scan.found_name = name->substr(0, kMaxPath);
  return &scan;
}

}  // namespace vx
