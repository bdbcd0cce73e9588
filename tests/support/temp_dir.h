// Test helpers: a temporary directory tree on the host, and small file helpers.
#pragma once

#include <filesystem>
#include <string>

namespace vx::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Host path of a file or directory below the root.
  std::string host(const std::string& relative) const { return (path_ / relative).string(); }
  // The same place in the program's form ("C:\TMP\...\REL" in upper case),
  // valid when drive C: is the host root.
  std::string program(const std::string& relative = "") const;
  // text with each path below the root in the program's form (as program()
  // gives it, up to a quote, a blank or the line end) written as the run
  // shows it: the host path, each part in the letter case it has on disk
  // (a part that is not there is kept as written).
  std::string shown(const std::string& text) const;
  void mkdir(const std::string& relative) const;
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

// A writable directory on another host file system than here (/dev/shm,
// /tmp or /var/tmp, whichever differs), for renames the host must refuse;
// "" when this host has none.
std::string directory_on_another_file_system(const std::filesystem::path& here);

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& bytes);

}  // namespace vx::test
