// Full paths from relative ones, and directory checks.
#include <cctype>

#include "fileutil/paths.h"
#include "platform/env.h"

namespace vx {

namespace {

// The current directory of the current drive, when it fits in size - 1
// characters (the room a buffer of size bytes has beside its NUL).
bool read_current_dir(Env& env, std::string& out, std::size_t size) {
  std::string dir;
  if (!env.current_dir(dir) || dir.size() + 1 > size) return false;
  out = std::move(dir);
  return true;
}

// Enters the directory that path names and reads the full path into out.
// The caller restores the current directory afterwards.
bool enter_and_read(Env& env, std::string& out, std::string_view rest, std::size_t size) {
  std::string enter;  // empty: stay in the current directory
  std::string_view last;
  std::size_t sep = rest.rfind('\\');
  if (sep == std::string_view::npos) sep = rest.rfind('/');
  if (sep != std::string_view::npos) {
    enter = sep == 0 ? std::string("\\") : std::string(rest.substr(0, sep));
    last = rest.substr(sep + 1);
    // "X\.." and "X\." name directories too: enter them rather than keep the
    // dots in the result.
    if (last == "." || last == "..") {
      enter = std::string(rest);
      last = {};
    }
  } else if (rest == "." || rest.substr(0, 2) == "..") {
    enter = std::string(rest);
  } else {
    last = rest;
  }

  if (!enter.empty() && !env.change_dir(enter)) return false;
  if (!read_current_dir(env, out, size)) return false;
  if (!last.empty()) {
    if (out.empty() || out.back() != '\\') out.push_back('\\');
    out.append(last);
    // A result that does not fit the caller's buffer is refused, not cut.
    if (out.size() + 1 > size) return false;
  }
  return true;
}

}  // namespace

int resolve_path(Env& env, std::string& out, const std::string* path, std::size_t size) {
  const char start_drive = env.current_drive();
  std::string_view rest = (path == nullptr || path->empty()) ? std::string_view(".")
                                                              : std::string_view(*path);
  if (rest.size() >= 2 && rest[1] == ':') {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    if (letter != env.current_drive()) {
      if (!env.set_current_drive(letter)) return -1;  // nothing changed
    }
    rest.remove_prefix(2);
  }

  std::string saved;
  // The drive and directory put back below were current a moment ago: they
  // exist, so going back cannot fail.
  if (!read_current_dir(env, saved, size)) {
    env.set_current_drive(start_drive).ignore();
    return -1;
  }

  bool ok = enter_and_read(env, out, rest, size);

  env.change_dir(saved).ignore();
  env.set_current_drive(start_drive).ignore();
  normalize_path(out);
  return ok ? 0 : -1;
}

int check_directory(Env& env, std::string& out, const std::string& path, std::size_t size) {
  std::string copy = path;
  strip_trailing_separator(copy);
  if (resolve_path(env, out, &copy, size) != 0) return -1;
  return env.entry_type(out) == EntryType::Directory ? 0 : -1;
}

}  // namespace vx
