/*
 * Turns program paths into text for people: the host's path, its last part, or words for why a
 * directory is unusable.
 */
#include "fileutil/shown_path.h"

#include <cerrno>
#include <cstring>

#include "platform/env.h"

namespace vx {

std::string shown_path(Env& env, const std::string& path) {
  std::string host = env.host_path(path);
  return host.empty() ? path : host;
}

std::string shown_name(Env& env, const std::string& path) {
  const std::string shown = shown_path(env, path);
  // Text equal to path may still be in program form, so backslash and colon split it too; in a
  // host path they can belong to a name.
  const std::size_t slash = shown.find_last_of(shown == path ? "\\/:" : "/");
  return slash == std::string::npos ? shown : shown.substr(slash + 1);
}

std::string directory_fault(Env& env, const std::string& path) {
  FileStatus st;
  if (const Status looked = env.file_status(path, st); !looked) {
    const std::string& why = looked.message();
    if (why.empty() || why == std::strerror(ENOENT) || why == std::strerror(ENOTDIR))
      return "does not exist";
    std::string text = why;
    if (text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
  }
  const EntryType type = env.entry_type(path);
  // A symbolic link can exist while its target does not; it counts as missing.
  if (!st.exists || (st.symlink && type == EntryType::None)) return "does not exist";
  if (type != EntryType::Directory) return "is not a directory";
  return "cannot be used as a directory";
}

}  // namespace vx
