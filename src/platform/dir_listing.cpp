/*
 * Scans a directory once, keeps the names that pass the name, pattern and file-type tests, and
 * sorts them by a precomputed key. The two-argument overload turns a failure into an empty list.
 */
#include "platform/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/env.h"
#include "platform/host_paths.h"

namespace vx::platform {

std::vector<std::string> list_plain_files(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  if (!list_plain_files(dir, pattern, names)) names.clear();
  return names;
}

bool list_plain_files(const std::string& dir, const std::string& pattern,
                      std::vector<std::string>& names) {
  names.clear();
  std::vector<std::pair<std::string, std::string>> found;  // {upper-case key, name}
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  const int dfd = ::dirfd(d);
  for (;;) {
    // readdir returns null both at the end and on an error; only a freshly cleared errno tells
    // them apart.
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) {
      if (errno == 0) break;
      // closedir may overwrite errno, which the caller reads for the reason.
      const int failure = errno;
      ::closedir(d);
      errno = failure;
      return false;
    }
    std::string name(e->d_name);
    if (!is_safe_name(name) || !match_wildcard(pattern, name)) continue;
    bool regular = e->d_type == DT_REG;
    // Some file systems give no type in the entry, so the inode is asked, without following a
    // link.
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      regular = ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) found.emplace_back(upper_ascii(name), std::move(name));
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  names.reserve(found.size());
  for (auto& f : found) names.push_back(std::move(f.second));
  return true;
}

}  // namespace vx::platform
