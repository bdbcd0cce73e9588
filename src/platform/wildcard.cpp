// File-name wildcards as the directory search of the program's home system
// understands them: "*" is any run of characters, "?" any one character,
// letter case does not matter, and a pattern that ends in ".*" also matches
// the bare name without an extension ("NODELIST.*" matches "NODELIST").
#include <string>
#include <string_view>

#include "platform/env.h"

namespace vx {
namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool match_plain(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool match_wildcard(const std::string& pattern, const std::string& name) {
  std::string_view pat(pattern);
  if (match_plain(pat, name)) return true;
  if (pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" &&
      name.find('.') == std::string::npos) {
    return match_plain(pat.substr(0, pat.size() - 2), name);
  }
  return false;
}

}  // namespace vx
