#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include "platform/archive_format.h"
#include "platform/env.h"
#include "platform/file_mode.h"
#include "platform/file_stream.h"
#include "platform/host_paths.h"
#include "platform/unpack_area.h"

namespace vx::platform {
namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kShownNameLength = 40;

struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using Reader = std::unique_ptr<archive, ReadDeleter>;
using Writer = std::unique_ptr<archive, WriteDeleter>;
using Entry = std::unique_ptr<archive_entry, EntryDeleter>;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// True when libarchive's error is one of this host (a read that failed, no
// memory) rather than bytes of the archive that make no sense.
bool host_error(archive* a) {
  // libarchive states bad bytes as EILSEQ (its "file format" error), a
  // misuse as EINVAL and other trouble with the data as -1; anything else
  // is the errno of a call to this host.
  const int e = archive_errno(a);
  return e > 0 && e != EILSEQ && e != EINVAL;
}

// Opens a ZIP reader on a regular host file (never through a link). On
// failure, *host_fault says why when this host is to blame.
Reader open_reader(const std::string& path, Fd& fd, long long* size, std::string* host_fault = nullptr,
                   struct stat* seen = nullptr) {
  fd.reset(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    if (host_fault != nullptr) *host_fault = "cannot read " + path + " -- " + std::strerror(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) return nullptr;
  if (size != nullptr) *size = st.st_size;
  if (seen != nullptr) *seen = st;
  Reader r(archive_read_new());
  if (!r) {
    if (host_fault != nullptr) *host_fault = "no memory to read " + path;
    return nullptr;
  }
  if (archive_read_support_format_zip(r.get()) != ARCHIVE_OK ||
      archive_read_open_fd(r.get(), fd.get(), kBlock) != ARCHIVE_OK) {
    if (host_fault != nullptr && host_error(r.get()))
      *host_fault = "cannot read " + path + " -- " + archive_error_string(r.get());
    return nullptr;
  }
  return r;
}

// Appends name to text, cut after kShownNameLength characters.
void append_shown(std::string& text, const std::string& name) {
  text.append(name, 0, kShownNameLength);
  if (name.size() > kShownNameLength) text.append("...");
}

// True for a member that is a plain file (no directory, link or device).
bool plain_member(archive_entry* e) {
  return archive_entry_filetype(e) == AE_IFREG && archive_entry_hardlink(e) == nullptr &&
         archive_entry_symlink(e) == nullptr;
}

// The compression methods of ZIP members by their number, and whether this
// program unpacks them (libarchive with zlib, bzip2 and liblzma).
// Members of any other method are refused by number.
struct ZipMethod {
  int number;
  const char* name;
  bool unpacked;
};

constexpr ZipMethod ZIP_METHODS[] = {
    {0, "Store", true},         {1, "Shrink", false},   {2, "Reduce", false},
    {3, "Reduce", false},       {4, "Reduce", false},   {5, "Reduce", false},
    {6, "Implode", false},      {8, "Deflate", true},   {9, "Deflate64", false},
    {10, "DCL Implode", false}, {12, "BZIP2", true},    {14, "LZMA", true},
    {18, "TERSE", false},       {19, "LZ77", false},    {93, "Zstandard", false},
    {94, "MP3", false},         {95, "XZ", true},       {96, "JPEG", false},
    {97, "WavPack", false},     {98, "PPMd", true},     {99, "AES encryption", false},
};

constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMethodOffset = 8;

// The compression method that the local header at offset states; -1 when
// there is no local header there to read.
int member_method(int fd, long long offset) {
  unsigned char head[kLocalHeaderSize];
  if (offset < 0) return -1;
  ssize_t n = ::pread(fd, head, sizeof head, static_cast<off_t>(offset));
  if (n != static_cast<ssize_t>(sizeof head) || std::memcmp(head, "PK\3\4", 4) != 0) return -1;
  return head[kMethodOffset] | (head[kMethodOffset + 1] << 8);
}

// Empty when members packed with method can be unpacked, otherwise the
// sentence that names the method for the submitter.
std::string method_refusal(int method) {
  if (method < 0) return {};
  const char* name = nullptr;
  for (const ZipMethod& m : ZIP_METHODS) {
    if (m.number != method) continue;
    if (m.unpacked) return {};
    name = m.name;
  }
  char text[120];
  if (name != nullptr) {
    std::snprintf(text, sizeof text,
                  "It is packed with %s (method %d), which cannot be unpacked here; Deflate can.", name, method);
  } else {
    std::snprintf(text, sizeof text,
                  "It is packed with method %d, which cannot be unpacked here; Deflate can.", method);
  }
  return text;
}

class Unpacker {
 public:
  Unpacker(const ZipLimits& limits, long long packed, const std::string& pattern, int fd)
      : limits_(limits),
        ratio_cap_(std::max(limits.ratio_floor, packed > 0 ? packed * limits.ratio : 0)),
        pattern_(pattern),
        fd_(fd) {}

  // Unpacks every member into the host directory work. Every member must be
  // a plain file of the pattern, packed with a method that is unpacked here:
  // any other refuses the archive whole.
  std::string run(archive* a, const std::string& work) {
    for (int members = 0;; ++members) {
      archive_entry* e = nullptr;
      int r = archive_read_next_header(a, &e);
      if (r == ARCHIVE_EOF) break;
      if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return damaged(a);
      if (members + 1 > limits_.max_members) {
        char text[80];
        std::snprintf(text, sizeof text, "It holds more than %d files.", limits_.max_members);
        return text;
      }
      const char* pathname = archive_entry_pathname(e);
      if (pathname == nullptr) return damaged();
      const std::string name = pathname;
      std::string refusal = member_refusal(name, pattern_, plain_member(e));
      if (!refusal.empty()) return refusal;
      refusal = method_refusal(member_method(fd_, archive_read_header_position(a)));
      if (!refusal.empty()) return refusal;
      if (!names_.insert(upper_ascii(name)).second) {
        std::string text = "It holds the name ";
        append_shown(text, name);
        text.append(" twice.");
        return text;
      }
      if (archive_entry_size_is_set(e)) {
        std::string why = count(archive_entry_size(e), false);
        if (!why.empty()) return why;
      }
      std::string why = extract(a, host_join(work, name));
      if (!why.empty()) return why;
      ++usable_;
    }
    if (usable_ == 0) return "It holds no file that can be used.";
    return {};
  }

  // The reason when this host could not unpack the archive; empty when the
  // refusal is the archive's own fault.
  const std::string& host_fault() const { return host_fault_; }

 private:
  static std::string damaged() { return "It is damaged or incomplete."; }
  // A read error of this host is not the archive's damage.
  std::string damaged(archive* a) {
    if (host_error(a)) return local(std::string("cannot read the archive -- ") + archive_error_string(a));
    return damaged();
  }
  std::string local(const std::string& why) {
    host_fault_ = why;
    return "It cannot be unpacked here.";
  }

  // Checks that bytes more unpacked bytes stay within the limits; commit
  // adds them to the total.
  std::string count(long long bytes, bool commit) {
    if (bytes < 0) return damaged();
    const long long total = unpacked_ + bytes;
    if (total > limits_.max_bytes) {
      char text[80];
      std::snprintf(text, sizeof text, "It unpacks to more than %lld MB.", limits_.max_bytes >> 20);
      return text;
    }
    if (total > ratio_cap_) return "It is packed more tightly than a list can be.";
    if (commit) unpacked_ = total;
    return {};
  }

  std::string extract(archive* a, const std::string& path) {
    Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.get() < 0) return local("cannot create " + path + " -- " + std::strerror(errno));
    char buf[kBlock];
    for (;;) {
      la_ssize_t n = archive_read_data(a, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) return damaged(a);
      std::string why = count(n, true);
      if (!why.empty()) return why;
      if (!write_fd(out.get(), buf, static_cast<std::size_t>(n)))
        return local("cannot write " + path + " -- " + std::strerror(errno));
    }
    if (!out.close()) return local("cannot write " + path + " -- " + std::strerror(errno));
    return {};
  }

  std::string host_fault_;
  const ZipLimits& limits_;
  const long long ratio_cap_;
  const std::string& pattern_;
  const int fd_;
  long long unpacked_ = 0;
  int usable_ = 0;
  std::set<std::string> names_;
};

std::string dir_name(const std::string& host) {
  std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : host.substr(0, slash);
}

std::string add_file(archive* w, const std::string& file) {
  Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return "cannot read " + file;
  Entry e(archive_entry_new());
  archive_entry_set_pathname(e.get(), host_base_name(file).c_str());
  archive_entry_set_filetype(e.get(), AE_IFREG);
  archive_entry_set_perm(e.get(), 0644);
  archive_entry_set_size(e.get(), st.st_size);
  archive_entry_set_mtime(e.get(), st.st_mtime, 0);
  if (archive_write_header(w, e.get()) != ARCHIVE_OK) return archive_error_string(w);
  char buf[kBlock];
  long long left = st.st_size;
  while (left > 0) {
    ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "cannot read " + file;
    if (archive_write_data(w, buf, static_cast<std::size_t>(n)) != n) return archive_error_string(w);
    left -= n;
  }
  return {};
}

// True when the file's bytes are what the reader yields for its current member.
bool member_equals_file(archive* a, const std::string& file) {
  Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return false;
  char member[kBlock];
  char disk[kBlock];
  for (;;) {
    la_ssize_t n = archive_read_data(a, member, sizeof member);
    if (n < 0) return false;
    std::size_t want = static_cast<std::size_t>(n);
    std::size_t got = 0;
    while (got < want) {
      ssize_t m = ::read(in.get(), disk + got, want - got);
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) return false;
      got += static_cast<std::size_t>(m);
    }
    if (std::memcmp(member, disk, want) != 0) return false;
    if (n == 0) return ::read(in.get(), disk, 1) == 0;  // both ended
  }
}

// Reads the archive back: its members must be the files, in order, byte for byte.
bool verify(const std::string& archive_path, const std::vector<std::string>& files) {
  Fd fd;
  Reader r = open_reader(archive_path, fd, nullptr);
  if (!r) return false;
  for (const std::string& file : files) {
    archive_entry* e = nullptr;
    if (archive_read_next_header(r.get(), &e) != ARCHIVE_OK) return false;
    const char* name = archive_entry_pathname(e);
    if (name == nullptr || host_base_name(file) != name) return false;
    if (!member_equals_file(r.get(), file)) return false;
  }
  archive_entry* e = nullptr;
  return archive_read_next_header(r.get(), &e) == ARCHIVE_EOF;
}

std::string write_archive(int fd, const std::vector<std::string>& files) {
  Writer w(archive_write_new());
  if (!w || archive_write_set_format_zip(w.get()) != ARCHIVE_OK ||
      archive_write_zip_set_compression_deflate(w.get()) != ARCHIVE_OK ||
      archive_write_set_bytes_in_last_block(w.get(), 1) != ARCHIVE_OK ||
      archive_write_open_fd(w.get(), fd) != ARCHIVE_OK)
    return "cannot start the archive";
  for (const std::string& file : files) {
    std::string why = add_file(w.get(), file);
    if (!why.empty()) return why;
  }
  if (archive_write_close(w.get()) != ARCHIVE_OK) return archive_error_string(w.get());
  return {};
}

}  // namespace

namespace {

std::string unpack_once(const std::string& archive_path, const std::string& dir, const std::string& pattern,
                        const ZipLimits& limits, std::string& local) {
  Fd fd;
  long long packed = 0;
  struct stat opened {};
  Reader r = open_reader(archive_path, fd, &packed, &local, &opened);
  if (!local.empty()) return {};
  if (!r) return "It is damaged or incomplete.";
  UnpackArea area(dir);
  if (!area.made()) {
    local = area.fault();
    return {};
  }
  Unpacker unpacker(limits, packed, pattern, fd.get());
  std::string why = unpacker.run(r.get(), area.work());
  if (!unpacker.host_fault().empty()) local = unpacker.host_fault();
  // An archive still being written is neither damaged nor whole: it is left
  // where it is for a later run, as this host's fault would be.
  struct stat now {};
  if (local.empty() && (::fstat(fd.get(), &now) != 0 || !same_file_state(opened, now))) {
    local = UnpackResult::kChangedWhileRead;
    return {};
  }
  // Every member is of the pattern by now; one whose name is taken in dir
  // already stays behind.
  if (why.empty() && take_members(area, archive_path, dir, "*.*", &local) == MoveResult::kFault)
    why = "It cannot be unpacked here.";
  if (const Status removed = area.remove(); !removed.ok() && local.empty()) local = removed.message();
  return why;
}

}  // namespace

std::string unpack_zip(const std::string& archive_path, const std::string& dir, const std::string& pattern,
                       const ZipLimits& limits, std::string* host_fault) {
  std::string local;
  std::string why = unpack_once(archive_path, dir, pattern, limits, local);
  // libarchive does not always hand on the error of a read or seek that
  // failed (while it tells the format, say): damage is believed only when a
  // second reading finds it too.
  if (local.empty() && why == "It is damaged or incomplete.") why = unpack_once(archive_path, dir, pattern, limits, local);
  if (!local.empty()) {
    if (host_fault != nullptr) *host_fault = local;
    return "It cannot be unpacked here.";
  }
  return why;
}

std::string pack_zip(const std::string& archive_path, const std::vector<std::string>& files, bool move) {
  if (files.empty()) return "no file named";
  std::string temp = dir_name(archive_path) + "/" + kZipTempPrefix + "XXXXXX";
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) return std::string("cannot create a file beside ") + archive_path;
  // It is published: the permissions of the other files, not mkstemp's.
  std::string why;
  if (::fchmod(fd.get(), usual_file_mode()) != 0) why = std::strerror(errno);
  if (why.empty()) why = write_archive(fd.get(), files);
  if (why.empty() && ::fsync(fd.get()) != 0) why = std::strerror(errno);
  if (!fd.close() && why.empty()) why = std::strerror(errno);
  if (why.empty() && !verify(temp, files)) why = "the archive does not read back as written";
  if (why.empty() && ::rename(temp.c_str(), archive_path.c_str()) != 0) why = std::strerror(errno);
  if (!why.empty()) {
    ::unlink(temp.c_str());
    return why;
  }
  Fd dir(::open(dir_name(archive_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  // Moved files are gone once the archive holds them; one that stays would
  // be sent again, beside its archive, and must not pass unnoticed.
  if (move) {
    for (const std::string& file : files)
      if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        return "cannot remove " + file + " -- " + std::strerror(errno);
  }
  return {};
}

namespace {

// The ZIP format: archives read and written in process, known by their
// first bytes whatever their name.
class ZipFormat final : public ArchiveFormat {
 public:
  char letter() const override { return 'Z'; }
  const char* name() const override { return "ZIP"; }
  bool known_by_head(std::string_view head) const override {
    return head.substr(0, 4) == std::string_view("PK\3\4", 4) || head.substr(0, 4) == std::string_view("PK\5\6", 4);
  }

  UnpackResult unpack(const ArchiveHost&, const std::string& archive, const std::string& dir,
                      const std::string& pattern) const override {
    std::string fault;
    const std::string why = unpack_zip(archive, dir, pattern, {}, &fault);
    if (fault == UnpackResult::kChangedWhileRead) return UnpackResult::changed();
    if (!fault.empty()) return UnpackResult::host_fault(fault);
    if (!why.empty()) return UnpackResult::refused(why, why);
    return UnpackResult::unpacked();
  }

  Status pack(const ArchiveHost&, const std::string& archive, const std::vector<std::string>& files,
              const PackRequest& how) const override {
    const std::string why = pack_zip(archive, files, how.move);
    return why.empty() ? Status::ok_status() : Status::io_error(why);
  }
};

}  // namespace

const ArchiveFormat& zip_format() {
  static const ZipFormat format;
  return format;
}

}  // namespace vx::platform
