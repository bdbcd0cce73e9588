// Taking paths apart, putting them together, and their normal form.
#include "fileutil/paths.h"

#include <algorithm>

#include "platform/env.h"

namespace vx {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Only the colon in second place is tested, so any first character counts as a drive. The two
// characters it promises let callers skip them without a range check.
bool has_drive_prefix(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

// Appends text to out while the budget lasts; true when all of it went in.
bool append_within(std::string& out, std::size_t& budget, std::string_view text) {
  // Text that doesn't fit is cut rather than refused, and the budget can reach zero but never wrap
  // below it.
  std::size_t n = std::min(budget, text.size());
  out.append(text.substr(0, n));
  budget -= n;
  return n == text.size();
}

}  // namespace

void split_path(std::string_view path, std::string* drive, std::string* dir, std::string* name,
                std::string* ext) {
  std::string_view rest = path;
  std::string_view drive_part;
  if (has_drive_prefix(path)) {
    drive_part = path.substr(0, 1);
    rest = path.substr(2);
  }
  if (drive) drive->assign(drive_part);

  // Both separators may occur in one path and the later one wins: in "A\B/C.TXT" the directory is
  // "A\B" and the file part "C.TXT".
  std::size_t last_back = rest.rfind('\\');
  std::size_t last_fwd = rest.rfind('/');
  std::size_t sep = std::string_view::npos;
  if (last_back != std::string_view::npos) sep = last_back;
  if (last_fwd != std::string_view::npos && (sep == std::string_view::npos || last_fwd > sep))
    sep = last_fwd;

  std::string_view dir_part;
  std::string_view file_part = rest;
  if (sep != std::string_view::npos) {
    dir_part = rest.substr(0, sep + 1);
    file_part = rest.substr(sep + 1);
    // The separator goes, unless it is all there is (the root).
    if (dir_part.size() >= 2) dir_part.remove_suffix(1);
  }
  if (dir) dir->assign(dir_part.substr(0, kMaxPath));

  // The first dot divides the name, not the last: "LIST.A.B" gives name "LIST" and extension
  // "A.B". Without a dot, find returns npos and substr takes the whole file part as the name.
  std::size_t dot = file_part.find('.');
  std::string_view name_part = file_part.substr(0, dot);
  if (name) name->assign(name_part.substr(0, kMaxPath));
  if (ext) {
    if (dot == std::string_view::npos)
      ext->clear();
    else
      ext->assign(file_part.substr(dot + 1, kMaxExtension));
  }
}

int get_extension(std::string* ext_out, std::string_view path) {
  std::string own;
  std::string* ext = ext_out ? ext_out : &own;
  split_path(path, nullptr, nullptr, nullptr, ext);
  return static_cast<int>(ext->size());
}

// Everything after the first dot is replaced, so "C:\OUT\LIST.A.B" with "TXT" becomes
// "C:\OUT\LIST.TXT".
std::string replace_extension(std::string_view path, std::string_view ext) {
  std::string drive, dir, name;
  split_path(path, &drive, &dir, &name, nullptr);
  return build_path(drive, dir, name, ext);
}

std::string build_path(std::string_view drive, std::string_view dir, std::string_view name,
                       std::string_view ext) {
  std::string out;
  std::size_t budget = kMaxPath;
  if (!drive.empty()) {
    out.push_back(drive[0]);
    out.push_back(':');
    budget -= 2;
  }
  if (!dir.empty()) {
    // A directory that was cut gets no separator, and neither does one that already ends in one,
    // such as the root "\".
    bool whole = append_within(out, budget, dir);
    if (whole && budget > 0 && !is_separator(dir.back())) append_within(out, budget, "\\");
  }
  if (!name.empty()) append_within(out, budget, name);
  if (!ext.empty()) {
    // The extension may come with or without its dot: one is added here unless out already ends in
    // one, and the extension's own is dropped below.
    if (budget > 0 && (out.empty() || out.back() != '.')) append_within(out, budget, ".");
    if (ext.front() == '.') ext.remove_prefix(1);
    append_within(out, budget, ext);
  }
  return out;
}

long long file_size(Env& env, const std::string& path) {
  Status sized;  // -1 says the file cannot be sized, whatever the reason
  return env.file_size(path, sized);
}

std::string& to_backslashes(std::string& path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string& normalize_path(std::string& path) {
  to_backslashes(path);
  // Only ASCII letters are folded, so other bytes stay as they are whatever the locale.
  for (char& c : path)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return path;
}

void add_trailing_separator(std::string& dir) {
  // An empty directory stays empty, since a lone backslash would turn a relative path into one
  // from the root.
  if (!dir.empty() && !is_separator(dir.back())) dir.push_back('\\');
}

void strip_trailing_separator(std::string& path) {
  // The drive is left out of the count so that the root survives: "C:\" has one character after
  // the drive and is kept, while "C:\DIR\" loses its last.
  std::size_t start = has_drive_prefix(path) ? 2 : 0;
  if (path.size() - start >= 2 && is_separator(path.back())) path.pop_back();
}

std::size_t last_component(std::string_view path) {
  std::size_t pos = path.find_last_of("\\/:");
  return pos == std::string_view::npos ? 0 : pos + 1;
}

}  // namespace vx
