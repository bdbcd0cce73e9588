/*
 * Translates drive-letter paths into host paths and back. A program path goes through resolve,
 * which picks the drive and the starting directory and matches each component with find_entry;
 * join then appends the resulting names to the drive's root. The state they share is the table of
 * roots, where an empty root means that the drive does not exist, and one list of host names per
 * drive as its current directory. The way back, program_path, may claim a free letter through
 * mount and so changes that state.
 */
#include "platform/host_paths.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace vx::platform {
namespace {

// Works on ASCII letters alone, whatever the locale, so the bytes of UTF-8 names pass unchanged.
char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string s) {
  for (char& c : s) c = to_lower(c);
  return s;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// lstat does not follow links, so a dangling symbolic link still counts as an entry that takes up
// its name.
bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// stat follows links here, so a link to a directory is as good as a directory.
bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Absolute, symlink-free form of a host directory; empty when it is none.
std::string real_directory(const char* path) {
  char buf[PATH_MAX];
  if (::realpath(path, buf) == nullptr || !is_directory(buf)) return {};
  return buf;
}

std::string host_cwd() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return {};
  return buf;
}

}  // namespace

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_upper(c);
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  }
  return true;
}

bool is_safe_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string host_join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string host_base_name(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

std::string find_entry(const std::string& dir, const std::string& name) {
  // A NUL would end the name early in c_str(), and the probes below would then test a different,
  // shorter name.
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  if (entry_exists(host_join(dir, name))) return name;
  std::string lower(name);
  for (char& c : lower) c = to_lower(c);
  if (lower != name && entry_exists(host_join(dir, lower))) return lower;
  // An empty dir means the working directory, in line with host_join, which then returns the bare
  // name.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    // readdir gives no fixed order, so the smallest match in byte order is kept to make the answer
    // repeatable: with "Foo" and "FOO" present, "fOO" finds "FOO".
    if (equal_ignoring_case(n, name) && (best.empty() || n < best)) best.assign(n);
  }
  ::closedir(d);
  return best;
}

HostPaths::HostPaths(const std::array<std::string, DRIVE_COUNT>& roots, const std::string& cwd)
    : roots_(roots) {
  const std::string& c = roots_[DRIVE_C];
  if (c.empty() || cwd.empty() || cwd[0] != '/') return;
  std::string rest;
  // The root "/" needs its own case: the test below looks for a slash just after the root, which
  // "/srv" does not have at index 1.
  if (c == "/") {
    rest = cwd;
  } else if (cwd == c) {
    // An empty list stands for the root of the drive, so nothing needs to be stored.
    return;
  } else if (cwd.compare(0, c.size(), c) == 0 && cwd.size() > c.size() && cwd[c.size()] == '/') {
    // The slash check above keeps "/srv2" from passing as a directory below "/srv". With the root
    // "/srv", "/srv/nl" leaves "/nl".
    rest = cwd.substr(c.size());
  } else {
    return;  // outside the tree of C:: start at its root
  }
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) cwd_[DRIVE_C].push_back(rest.substr(i, j - i));
    i = j + 1;
  }
}

HostPaths HostPaths::from_environment() {
  std::array<std::string, DRIVE_COUNT> roots;
  std::string var = "VORLIX_DRIVE_X";
  for (int d = 0; d < DRIVE_COUNT; ++d) {
    // The last character of var is a placeholder that takes the letter of each drive in turn.
    var.back() = static_cast<char>('A' + d);
    const char* value = std::getenv(var.c_str());
    if (value == nullptr || *value == '\0') {
      if (d == DRIVE_C) roots[DRIVE_C] = "/";
      continue;
    }
    roots[static_cast<std::size_t>(d)] = real_directory(value);
    if (d == DRIVE_C && roots[DRIVE_C].empty()) {
      // A C: that was meant to be confined must not fall back to the whole
      // host: keep the named place, so that every access fails visibly.
      std::string named = value;
      if (named[0] != '/') named = host_join(host_cwd(), named);
      roots[DRIVE_C] = named;
    }
  }
  // The prefix tests against a root expect no trailing slash, so "/srv/" becomes "/srv"; a lone
  // "/" stays.
  for (auto& r : roots) {
    while (r.size() > 1 && r.back() == '/') r.pop_back();
  }
  return HostPaths(roots, host_cwd());
}

bool HostPaths::set_current_drive(char letter) {
  // A character that is no letter falls outside 0 to 25, such as '1', which gives -16, and is
  // refused by the range check.
  int d = to_upper(letter) - 'A';
  if (d < 0 || d >= DRIVE_COUNT || roots_[static_cast<std::size_t>(d)].empty()) return false;
  drive_ = d;
  return true;
}

char HostPaths::mount(const std::string& dir) {
  // The search stops above C:, so A:, B: and C: are not handed out even when they are free.
  for (int d = DRIVE_COUNT - 1; d > DRIVE_C; --d) {
    std::string& root = roots_[static_cast<std::size_t>(d)];
    if (!root.empty()) continue;
    root = dir;
    // A current directory left from an earlier use of the letter would not belong to the new root.
    cwd_[static_cast<std::size_t>(d)].clear();
    return static_cast<char>('A' + d);
  }
  return 0;
}

std::string HostPaths::program_path(const std::string& given) {
  if (given.empty()) return {};
  // "." and ".." are taken as the shell takes them, by the text.
  std::vector<std::string> names;
  const std::string full = given[0] == '/' ? given : host_join(host_cwd(), given);
  for (std::size_t at = 0; at < full.size();) {
    // find returns npos after the last slash; min turns that into the end of the text.
    const std::size_t end = std::min(full.find('/', at), full.size());
    const std::string part = full.substr(at, end - at);
    if (part == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!part.empty() && part != ".") {
      names.push_back(part);
    }
    at = end + 1;
  }
  if (names.empty()) return {};
  std::string host;
  // The rebuilt path has single slashes and no trailing one, so it can be compared with the roots
  // as text: "/srv/./nl/../x" becomes "/srv/x".
  for (const std::string& part : names) host += "/" + part;
  // The components below a host directory, or false when host is not below it.
  const auto below = [&host](const std::string& root, std::vector<std::string>& parts) {
    std::size_t at = 0;
    if (root != "/") {
      if (host.compare(0, root.size(), root) != 0) return false;
      if (host.size() > root.size() && host[root.size()] != '/') return false;
      at = root.size();
    }
    while (at < host.size()) {
      const std::size_t end = std::min(host.find('/', at), host.size());
      const std::string part = host.substr(at, end - at);
      if (!part.empty()) parts.push_back(part);
      at = end + 1;
    }
    return true;
  };
  const auto joined = [](int drive, const std::vector<std::string>& parts) {
    std::string path(1, static_cast<char>('A' + drive));
    path += ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!is_safe_name(parts[i])) return std::string();
      if (i > 0) path += '\\';
      path += parts[i];
    }
    return path;
  };
  // Drive C: first: the usual place of everything.
  for (int n = 0; n < DRIVE_COUNT; ++n) {
    // Puts C: in front and moves A: and B: back by one: n = 0, 1, 2, 3 gives drives 2, 0, 1, 3.
    const int d = n == 0 ? DRIVE_C : (n <= DRIVE_C ? n - 1 : n);
    const std::string& root = roots_[static_cast<std::size_t>(d)];
    std::vector<std::string> parts;
    // The first drive that contains the path decides, even if joined then refuses one of its
    // names. With C: at "/" every path ends here and nothing is mounted.
    if (!root.empty() && below(root, parts)) return joined(d, parts);
  }
  const std::size_t slash = host.find_last_of('/');
  const std::string name = host.substr(slash + 1);
  // Checked before mount, so that a refused name does not use up a letter.
  if (!is_safe_name(name)) return {};
  // "/data/in/a.zip" outside every root mounts "/data/in", say as Z:, and yields "Z:\a.zip".
  // Another file from that directory is then found by the loop above and takes no second letter.
  const char letter = mount(slash == 0 ? std::string("/") : host.substr(0, slash));
  if (letter == 0) return {};
  return std::string(1, letter) + ":\\" + name;
}

void HostPaths::unmount(char letter) {
  const int d = to_upper(letter) - 'A';
  if (d <= DRIVE_C || d >= DRIVE_COUNT) return;
  roots_[static_cast<std::size_t>(d)].clear();
  cwd_[static_cast<std::size_t>(d)].clear();
  // The current drive must have a root, so it falls back to C: when its own goes away.
  if (drive_ == d) drive_ = DRIVE_C;
}

std::string HostPaths::current_dir() const {
  std::string out;
  out += current_drive();
  out += ":\\";
  const auto& parts = cwd_[static_cast<std::size_t>(drive_)];
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += upper_ascii(parts[i]);
  }
  return out;
}

std::string HostPaths::join(int drive, const std::vector<std::string>& parts) const {
  std::string out = roots_[static_cast<std::size_t>(drive)];
  for (const auto& p : parts) out = host_join(out, p);
  return out;
}

// ok stays false until the whole path has been walked, so each early return reports a path that
// cannot be used.
HostPaths::Place HostPaths::resolve(std::string_view path) const {
  Place place;
  place.drive = drive_;
  if (path.size() >= 2 && path[1] == ':') {
    place.drive = to_upper(path[0]) - 'A';
    if (place.drive < 0 || place.drive >= DRIVE_COUNT) return place;
    path.remove_prefix(2);
  }
  if (roots_[static_cast<std::size_t>(place.drive)].empty()) return place;
  if (!path.empty() && is_separator(path[0])) {
    place.parts.clear();
  } else {
    // "D:X" starts in the current directory of D:, whichever drive is current.
    place.parts = cwd_[static_cast<std::size_t>(place.drive)];
  }
  // Index of the first part that does not exist on the host; what follows
  // it cannot exist either, so it is not looked up.
  std::size_t missing = std::string::npos;
  std::size_t i = 0;
  // The bound includes path.size(): a last pass there sees an empty part, which is skipped, so an
  // empty path yields the starting directory.
  while (i <= path.size()) {
    std::size_t j = i;
    while (j < path.size() && !is_separator(path[j])) ++j;
    std::string_view part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part.find('\0') != std::string_view::npos) return place;
    if (part == "..") {
      if (!place.parts.empty()) place.parts.pop_back();
      // Lookups resume once the missing part itself is gone. With parts a, new, x and missing = 1,
      // the first ".." leaves two parts and changes nothing; the second leaves one and clears
      // missing.
      if (missing != std::string::npos && place.parts.size() <= missing) missing = std::string::npos;
      continue;
    }
    std::string name(part);
    if (missing == std::string::npos) {
      std::string found = find_entry(join(place.drive, place.parts), name);
      if (found.empty()) {
        missing = place.parts.size();
        if (lower_new_names_) name = lower_ascii(name);
      } else {
        name = std::move(found);
      }
    } else if (lower_new_names_) {
      name = lower_ascii(name);
    }
    place.parts.push_back(std::move(name));
  }
  place.ok = true;
  return place;
}

bool HostPaths::change_dir(const std::string& path) {
  Place place = resolve(path);
  // resolve also accepts names that do not exist, so this check is what refuses them. The stored
  // directory changes only after it, and the current drive stays as it was.
  if (!place.ok || !is_directory(join(place.drive, place.parts))) return false;
  cwd_[static_cast<std::size_t>(place.drive)] = std::move(place.parts);
  return true;
}

std::string HostPaths::host_path(const std::string& path) const {
  Place place = resolve(path);
  if (!place.ok) return {};
  return join(place.drive, place.parts);
}

}  // namespace vx::platform
