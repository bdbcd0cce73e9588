// Drive letters, per-drive current directories and the mapping of program
// paths ("C:\SRV\NL\MASTER") onto host paths ("/srv/nl/master").
//
// A program path is walked component by component from the root of its drive
// (or from that drive's current directory when it is relative). Each component
// is matched to an existing host entry without regard to letter case: the
// exact name first, then its lower-case form, then the first entry in byte
// order that matches. A component that does not exist is kept as the program
// wrote it, and so is everything after it. "." is skipped and ".." goes up one
// level, never above the root of the drive. When lower-case names are asked
// for, a component that does not exist takes its lower-case form instead.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

inline constexpr int DRIVE_COUNT = 26;
inline constexpr int DRIVE_C = 2;

std::string upper_ascii(std::string_view s);
bool equal_ignoring_case(std::string_view a, std::string_view b);

// True for a bare host file name the program may see and use: not empty, not
// "." or "..", and free of backslashes, colons and control characters (a name
// such as "..\X" would otherwise turn into a path when the program joins it).
bool is_safe_name(std::string_view name);

// The name of the entry of host directory dir that matches name without
// regard to letter case (see above); empty when there is none.
std::string find_entry(const std::string& dir, const std::string& name);

// Joins a host directory and a name with one slash.
std::string host_join(const std::string& dir, const std::string& name);

// The last component of a host path (all of it when it has no slash).
std::string host_base_name(const std::string& host);

class HostPaths {
 public:
  // roots[i] is the host directory of drive 'A' + i (absolute, without a
  // trailing slash unless it is "/"), empty when the drive does not exist.
  // host_cwd is the host's working directory: when it lies below the root of
  // C:, it becomes the current directory of C:, otherwise the root does.
  HostPaths(const std::array<std::string, DRIVE_COUNT>& roots, const std::string& host_cwd);

  // Drive C: is VORLIX_DRIVE_C or "/", another drive X: exists when
  // VORLIX_DRIVE_X names a host directory; the working directory is getcwd().
  static HostPaths from_environment();

  char current_drive() const { return static_cast<char>('A' + drive_); }
  bool set_current_drive(char letter);
  // "C:\SRV\NL", or "C:\" at the root.
  std::string current_dir() const;
  bool change_dir(const std::string& path);
  // Host path of a program path; empty when its drive does not exist or the
  // path cannot name a host file.
  std::string host_path(const std::string& path) const;
  // Lower-case host names for components that do not exist yet.
  void set_lower_case_names(bool lower) { lower_new_names_ = lower; }
  const std::string& root(int drive) const { return roots_[static_cast<std::size_t>(drive)]; }
  // Makes the host directory dir reachable as a drive of its own, the last
  // free letter from Z: down; returns the letter, 0 when none is free.
  char mount(const std::string& dir);
  // Forgets a drive that mount gave.
  void unmount(char letter);
  // The program path of a host path named on a command line (absolute, or
  // relative to the host's working directory): below the root of a drive it
  // is that drive's path, elsewhere its directory is mounted as a drive of
  // its own. Empty when no program path can name it.
  std::string program_path(const std::string& host);

 private:
  struct Place {
    bool ok = false;
    int drive = DRIVE_C;
    std::vector<std::string> parts;  // host names below the drive root
  };
  Place resolve(std::string_view path) const;
  std::string join(int drive, const std::vector<std::string>& parts) const;

  std::array<std::string, DRIVE_COUNT> roots_;
  std::array<std::vector<std::string>, DRIVE_COUNT> cwd_;
  int drive_ = DRIVE_C;
  bool lower_new_names_ = false;
};

}  // namespace vx::platform
