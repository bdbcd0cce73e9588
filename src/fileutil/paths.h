// Path and file-name operations. Paths are in the program's form: optional
// drive letter and colon, backslash separators (a forward slash is accepted
// wherever a path is taken apart), at most 255 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {
class Env;

inline constexpr std::size_t kMaxPath = 255;
inline constexpr std::size_t kMaxExtension = 3;

// Fills the parts that are asked for (null pointers are skipped).
void split_path(std::string_view path, std::string* drive, std::string* dir, std::string* name,
                std::string* ext);
// Length of the extension (0..3); ext_out may be null.
int get_extension(std::string* ext_out, std::string_view path);
// path with its extension replaced (an empty ext removes extension and dot).
std::string replace_extension(std::string_view path, std::string_view ext);
// Joins the parts within the 255-character budget.
std::string build_path(std::string_view drive, std::string_view dir, std::string_view name,
                       std::string_view ext);
long long file_size(Env& env, const std::string& path);
std::string& normalize_path(std::string& path);
std::string& to_backslashes(std::string& path);
void add_trailing_separator(std::string& dir);
void strip_trailing_separator(std::string& path);
// Offset just after the last backslash, forward slash or colon (0 if none).
std::size_t last_component(std::string_view path);

// Full path in normal form of the place path names (null or empty: ".").
int resolve_path(Env& env, std::string& out, const std::string* path, std::size_t size);
// 0 when out holds the full path of an existing directory, else -1.
int check_directory(Env& env, std::string& out, const std::string& path, std::size_t size);

// Whether name holds a byte that the program's path form cannot take in a
// file's name: a separator, a drive colon or a control character.
inline bool has_unaddressable_byte(std::string_view name) {
  for (unsigned char c : name) {
    if (c == '\\' || c == '/' || c == ':' || c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace vx
