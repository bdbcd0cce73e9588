/*
 * Makes a temporary tree for a test, removes it afterwards and translates between its host paths
 * and the upper-case drive form the program uses. program() loses the letter case, so shown() has
 * to look up the real names on disk to go back.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace vx::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vorlix-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Resolves symbolic links in the temporary directory, so path_ is the real location of the tree.
  path_ = std::filesystem::canonical(tmpl);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code does not throw for a failed removal, which would end the test
  // program from a destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::program(const std::string& relative) const {
  std::string s = relative.empty() ? path_.string() : (path_ / relative).string();
  // With the root /tmp/t, "up/x.txt" becomes "C:\TMP\T\UP\X.TXT".
  for (char& c : s) {
    if (c == '/') c = '\\';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return "C:" + s;
}

void TempDir::mkdir(const std::string& relative) const {
  std::filesystem::create_directories(path_ / relative);
}

void TempDir::write(const std::string& relative, const std::string& bytes) const {
  auto p = path_ / relative;
  // Tests can write into directories they have not made yet.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  write_file(p, bytes);
}

std::string TempDir::read(const std::string& relative) const { return read_file(path_ / relative); }

bool TempDir::exists(const std::string& relative) const {
  return std::filesystem::exists(path_ / relative);
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + p.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vx::test

namespace vx::test {

// Copies the text and replaces each stretch that starts with program(). Each part of such a path
// is matched against the entries of the directory reached so far, so "\UP\X.077" becomes
// "/up/x.077" if the disk has those names.
std::string TempDir::shown(const std::string& text) const {
  const std::string prefix = program();
  std::string out;
  std::size_t at = 0;
  for (std::size_t found = text.find(prefix); found != std::string::npos; found = text.find(prefix, at)) {
    out.append(text, at, found - at);
    std::size_t end = text.find_first_of("\" \n", found + prefix.size());
    if (end == std::string::npos) end = text.size();
    std::filesystem::path host = path_;
    const std::string rest = text.substr(found + prefix.size(), end - found - prefix.size());
    std::size_t i = 0;
    while (i < rest.size()) {
      std::size_t j = rest.find('\\', i);
      if (j == std::string::npos) j = rest.size();
      std::string part = rest.substr(i, j - i);
      i = j + 1;
      // The rest starts with a backslash, so its first part is empty.
      if (part.empty()) continue;
      std::error_code ec;
      // With ec set for a missing directory the loop has nothing to visit, and the part stays as
      // written.
      for (const auto& e : std::filesystem::directory_iterator(host, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() != part.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k)
          same = std::toupper(static_cast<unsigned char>(name[k])) == std::toupper(static_cast<unsigned char>(part[k]));
        if (same) {
          part = name;
          break;
        }
      }
      host /= part;
    }
    out += host.string();
    // The quote, blank or line end at this place is copied with the next stretch of plain text.
    at = end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

// Compares device numbers, since a rename between two devices fails. Also returns "" when here
// itself cannot be examined.
std::string directory_on_another_file_system(const std::filesystem::path& here) {
  struct stat at {};
  if (::stat(here.c_str(), &at) != 0) return {};
  for (const char* candidate : {"/dev/shm", "/tmp", "/var/tmp"}) {
    struct stat there {};
    if (::stat(candidate, &there) == 0 && S_ISDIR(there.st_mode) && there.st_dev != at.st_dev &&
        ::access(candidate, W_OK) == 0)
      return candidate;
  }
  return {};
}

}  // namespace vx::test
