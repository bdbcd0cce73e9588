// The ARC format: archives made and unpacked by the outside archiver.
//
// The archiver is the ARC of the Debian package "arc" (5.21), which takes
// host paths, has no switch digits and extracts into its working directory:
//   arc a <archive> <file>..., arc m <archive> <file>..., arc xo <archive>
// ("o": an archive that holds a name twice would otherwise make arc ask on
// its standard input, forever). A program named by VORLIX_ARC may stand in
// for arc: it receives the program's own word ("A", "A5", "M6": add or move,
// with the ARC statement's digit; "EW": extract), then host paths, as
// separate arguments, and its exit status counts:
//   A <archive> <file>..., M <archive> <file>..., EW <archive> <DIR>/*.*
//
// ARC archives carry no mark a received file is told by: a received file
// whose extension begins with 'A' is taken for one.
//
// Extraction runs in the private directory of the unpacking
// (platform/unpack_area.h). Limits: an archive of more than
// kUnpackMaxMembers members or of more than kUnpackMaxBytes unpacked is not
// unpacked (the real arc's listing is read first; each file it writes is
// held to the byte limit; what any archiver leaves is counted again).
#include "platform/arc_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/archive_format.h"
#include "platform/env.h"
#include "platform/file_mode.h"
#include "platform/host_paths.h"
#include "platform/host_process.h"
#include "platform/stream.h"
#include "platform/unpack_area.h"

namespace vx::platform {
namespace {

constexpr const char* REAL_ARCHIVER = "arc";
constexpr char ARC_MARK = 0x1A;

bool is_regular(const std::string& path, bool follow) {
  struct stat st;
  int rc = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  return rc == 0 && S_ISREG(st.st_mode);
}

bool is_host_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Size in bytes, -1 when it cannot be looked at.
long long host_file_size(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The path of target as seen from the directory from: arc refuses arguments
// longer than about 90 characters, so it is run near its files and given
// short relative names.
std::string relative_to(const std::string& target, const std::string& from) {
  std::filesystem::path rel = std::filesystem::path(target).lexically_relative(from);
  return rel.empty() ? target : rel.string();
}

std::string parent_of(const std::string& host) {
  std::filesystem::path parent = std::filesystem::path(host).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// The members and unpacked bytes the real arc's listing states ("Total  n
// bytes", its last line); false when the listing cannot be had.
bool listed_totals(const std::string& archive, const std::string& cwd, const std::string& tmp,
                   long long& members, long long& bytes) {
  MemoryStream listing;
  if (run_host_program(REAL_ARCHIVER, {"l", relative_to(archive, cwd)}, cwd, &listing, 0, tmp) != 0)
    return false;
  members = 0;
  bytes = 0;
  const std::string& text = listing.data();
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    long long n = 0;
    long long b = 0;
    if (std::sscanf(line.c_str(), " Total %lld %lld", &n, &b) == 2) {
      members = n;
      bytes = b;
    }
    at = end + 1;
  }
  return true;
}

// One member of an ARC archive as its header states it.
struct ArcMember {
  std::string name;
  long long length = 0;  // unpacked
};

enum class ArcShape { Sound, Damaged, Unreadable };

// Walks the member headers of an ARC archive (mark 0x1A, method, name[13],
// stored size, date, time, CRC and, but for method 1, the unpacked size)
// to its end mark, reading the file here so that a read error of this host
// is told from bytes that are wrong. Sound: the headers lead exactly to the
// end mark at the end of the file.
ArcShape walk_arc(const std::string& archive, std::vector<ArcMember>& members, std::string& why) {
  members.clear();
  const int fd = ::open(archive.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open " + archive + " -- " + std::strerror(errno);
    return ArcShape::Unreadable;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read " + archive + " -- " + std::strerror(errno);
      ::close(fd);
      return ArcShape::Unreadable;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (bytes.size() > static_cast<std::size_t>(kUnpackMaxBytes)) break;  // not looked at further
  }
  ::close(fd);
  auto le32 = [&](std::size_t at) {
    return static_cast<long long>(static_cast<unsigned char>(bytes[at])) |
           static_cast<long long>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<long long>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<long long>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  constexpr std::size_t kName = 13;
  std::size_t at = 0;
  while (at + 2 <= bytes.size() && bytes[at] == '\x1A') {
    const int method = static_cast<unsigned char>(bytes[at + 1]);
    if (method == 0) return at + 2 == bytes.size() ? ArcShape::Sound : ArcShape::Damaged;
    if (method > 19) return ArcShape::Damaged;
    const std::size_t head = 2 + kName + (method == 1 ? 10 : 14);
    if (at + head > bytes.size()) return ArcShape::Damaged;
    ArcMember m;
    m.name.assign(bytes, at + 2, kName);
    m.name.resize(m.name.find('\0') == std::string::npos ? kName : m.name.find('\0'));
    const long long stored = le32(at + 2 + kName);
    m.length = method == 1 ? stored : le32(at + 2 + kName + 10);
    members.push_back(m);
    at += head + static_cast<std::size_t>(stored);
  }
  return ArcShape::Damaged;
}

// The name of the first member whose name another one has too (letter case
// ignored); empty when there is none.
std::string name_twice(const std::vector<ArcMember>& members) {
  std::set<std::string> seen;
  for (const ArcMember& m : members)
    if (!seen.insert(upper_ascii(m.name)).second) return m.name;
  return {};
}

// arc reports a failing call of the host on a line of its own, "UNIX: "
// and the system's text, after its own complaint ("ARC: Write fail"); a
// complaint about the archive itself comes with "UNIX: Success".
bool names_host_error(const std::string& talk) {
  for (std::size_t at = talk.find("UNIX: "); at != std::string::npos; at = talk.find("UNIX: ", at + 1))
    if (talk.compare(at + 6, 7, "Success") != 0) return true;
  return false;
}

// Hands arc's talk on to the console.
void pass_on(const MemoryStream& talk, Stream* capture, Stream& diag) {
  Stream& to = capture != nullptr ? *capture : diag;
  Console(to).puts(talk.data());
}

enum class ArcTest { Whole, Damaged, HostFault };

// Whether the archiver reads the archive whole: "arc t", its temporary file
// in tmp. Its talk goes into the console only when it finds fault.
ArcTest test_archive(const std::string& archive, const std::string& cwd, const std::string& tmp,
                     Stream* capture, Stream& diag) {
  MemoryStream talk;
  const int status = run_host_program(REAL_ARCHIVER, {"t", relative_to(archive, cwd)}, cwd, &talk, 0, tmp);
  if (status == 0) return ArcTest::Whole;
  pass_on(talk, capture, diag);
  return status == STATUS_NOT_STARTED || status > 128 || names_host_error(talk.data()) ? ArcTest::HostFault
                                                                                      : ArcTest::Damaged;
}

bool tests_whole(const std::string& archive, const std::string& cwd, const std::string& tmp,
                 Stream* capture, Stream& diag) {
  return test_archive(archive, cwd, tmp, capture, diag) == ArcTest::Whole;
}


// What an extraction came to, beside the archiver's own status.
enum class ArcUnpack {
  kUnpacked,
  kRefused,        // the archiver refused the archive (it said why itself)
  kOverLimit,      // too many members or bytes: nothing unpacked
  kNothingTaken,   // no member could be taken (none new, or none of the pattern)
  kForeignMember,  // a member that is not a plain file of the pattern
  kNameTwice,      // the archive holds a member name twice
  kChanged,        // the archive changed while the archiver read it
  kHostFault,      // this host could not unpack it
};

// The complaint of this layer about a pack: on the console, as arc's own
// complaints are.
Status refuse(Stream& diag, const std::string& what) {
  Console(diag).printf("ARC: %s\n", what.c_str());
  return Status::io_error("");
}

// The member's name as stored (at most 12 characters) against the file's.
bool same_stored_name(const std::string& stored, const std::string& wanted) {
  constexpr std::size_t kNameField = 13;
  const std::string b = wanted.size() > kNameField - 1 && stored.size() == kNameField - 1
                            ? wanted.substr(0, kNameField - 1)
                            : wanted;
  return equal_ignoring_case(stored, b);
}

Status add_or_move(const ArchiveHost& host, const std::string& archive, const std::vector<std::string>& files,
                   const PackRequest& how) {
  Stream& diag = *host.diag;
  if (files.empty()) return refuse(diag, "no file named");
  if (!host.stand_in.empty()) {
    std::vector<std::string> args{std::string(how.move ? "M" : "A") + how.variant, archive};
    args.insert(args.end(), files.begin(), files.end());
    const int status = run_host_program(host.stand_in, args, {}, host.capture);
    if (status != 0) return Status::io_error("");
    give_usual_mode(archive);
    return Status::ok_status();
  }
  // arc reads file arguments as patterns and says nothing when none matches:
  // hand it only existing files whose names it takes literally.
  for (const std::string& file : files) {
    if (!is_regular(file, true)) return refuse(diag, "no such file: " + file);
    if (host_base_name(file).find_first_of("*?") != std::string::npos)
      return refuse(diag, "wildcard in file name: " + file);
  }
  const std::string cwd = parent_of(archive);
  std::vector<std::string> words{how.move ? "m" : "a", relative_to(archive, cwd)};
  for (const std::string& file : files) words.push_back(relative_to(file, cwd));
  // arc builds the new archive as a temporary file and renames it into
  // place: made beside the archive, it is on the same file system, and a
  // file left by a stopped arc lies where the coordinator looks.
  // (Named relative to arc's working directory: it refuses long paths.)
  if (run_host_program(REAL_ARCHIVER, words, cwd, host.capture, 0, ".") != 0) return Status::io_error("");
  if (!is_regular(archive, true)) return refuse(diag, "no archive made: " + archive);
  // arc may report success after a write that failed: the archive is sent
  // only when arc reads it back whole.
  if (!tests_whole(archive, cwd, ".", host.capture, diag))
    return refuse(diag, "the archive does not read back whole: " + archive);
  // arc t passes an archive cut after its last member; a failed write of
  // its end mark is caught here.
  std::vector<ArcMember> members;
  std::string why;
  if (walk_arc(archive, members, why) != ArcShape::Sound)
    return refuse(diag, "the archive does not end as an archive does: " + archive + (why.empty() ? "" : " -- " + why));
  // It is published, so it gets the permissions of the other files.
  if (!give_usual_mode(archive)) return refuse(diag, "cannot give " + archive + " the permissions of the other files");
  return Status::ok_status();
}

// After arc has unpacked a sound archive into work: each member it names is
// there with the length its header states (arc may report success after a
// write that failed). False with the reason in why.
bool unpacked_whole(const std::vector<ArcMember>& members, const std::string& work, std::string& why) {
  for (const ArcMember& m : members) {
    if (!is_safe_name(m.name)) continue;  // not taken in any case
    const std::string found = find_entry(work, m.name);
    struct stat st;
    if (found.empty() || ::lstat(host_join(work, found).c_str(), &st) != 0) {
      why = "the archiver did not unpack " + m.name + " into " + work;
      return false;
    }
    if (S_ISREG(st.st_mode) && st.st_size != m.length) {
      why = "the archiver wrote " + m.name + " with " + std::to_string(st.st_size) + " of " +
            std::to_string(m.length) + " bytes";
      return false;
    }
  }
  return true;
}


ArcUnpack host_fault(Stream& diag, std::string& fault, const std::string& what) {
  Console(diag).printf("ARC: %s\n", what.c_str());
  fault = what;
  return ArcUnpack::kHostFault;
}

// Runs the archiver on archive in the empty directory work; the members it
// leaves there are looked at afterwards.
ArcUnpack run_extraction(const ArchiveHost& host, const std::string& archive, const std::string& dir,
                         const std::string& work, std::string& fault) {
  Stream& diag = *host.diag;
  std::string why;
  // The real arc's archives are looked at here first: a read error is this
  // host's, a name held twice is the archive's (the later member would
  // silently replace the earlier).
  std::vector<ArcMember> headers;
  ArcShape shape = ArcShape::Damaged;
  if (host.stand_in.empty()) {
    shape = walk_arc(archive, headers, why);
    if (shape == ArcShape::Unreadable) return host_fault(diag, fault, why);
    if (shape == ArcShape::Sound) {
      const std::string twice = name_twice(headers);
      if (!twice.empty()) {
        Console(diag).printf("ARC: %s holds the name %s twice\n", archive.c_str(), twice.c_str());
        return ArcUnpack::kNameTwice;
      }
    }
  }
  // A file held at one byte over the limit still counts as over it below.
  const long long file_limit = kUnpackMaxBytes + 1;
  long long members = 0;
  long long bytes = 0;
  int status;
  bool arc_named_host_error = false;
  if (host.stand_in.empty() && listed_totals(archive, work, "..", members, bytes) &&
      (members > kUnpackMaxMembers || bytes > kUnpackMaxBytes)) {
    return ArcUnpack::kOverLimit;
  } else if (host.stand_in.empty()) {
    MemoryStream talk;
    status = run_host_program(REAL_ARCHIVER, {"xo", relative_to(archive, work)}, work, &talk, file_limit, "..");
    pass_on(talk, host.capture, diag);
    arc_named_host_error = status != 0 && names_host_error(talk.data());
  } else {
    status = run_host_program(host.stand_in, {"EW", archive, host_join(work, "*.*")}, work, host.capture, file_limit);
  }
  if (status == 128 + SIGXFSZ) return ArcUnpack::kOverLimit;
  if (status == STATUS_NOT_STARTED || status > 128)
    return host_fault(diag, fault, "the archiver could not run here (status " + std::to_string(status) + ")");
  if (status != 0) {
    // arc named a failing call of this host, or the archive reads whole:
    // what went wrong was reading or writing it here.
    if (host.stand_in.empty() &&
        (arc_named_host_error ||
         (shape == ArcShape::Sound && test_archive(archive, work, "..", host.capture, diag) != ArcTest::Damaged)))
      return host_fault(diag, fault, "the archiver could not unpack " + archive + " into " + dir);
    return ArcUnpack::kRefused;
  }
  if (shape == ArcShape::Sound && !unpacked_whole(headers, work, why)) return host_fault(diag, fault, why);
  return ArcUnpack::kUnpacked;
}

ArcUnpack extract(const ArchiveHost& host, const std::string& archive, const std::string& dir,
                  const std::string& pattern, std::string& refusal, std::string& fault) {
  Stream& diag = *host.diag;
  if (!is_host_directory(dir)) return host_fault(diag, fault, "no such directory: " + dir);
  UnpackArea area(dir);
  if (!area.made()) return host_fault(diag, fault, area.fault());
  // An archive still being written is neither damaged nor whole: what the
  // archiver made of it is not taken, and it is left for a later run.
  struct stat before {};
  const bool seen = ::stat(archive.c_str(), &before) == 0;
  const ArcUnpack ran = run_extraction(host, archive, dir, area.work(), fault);
  struct stat after {};
  if (seen && ran != ArcUnpack::kHostFault &&
      (::stat(archive.c_str(), &after) != 0 || !same_file_state(before, after)))
    return ArcUnpack::kChanged;
  if (ran != ArcUnpack::kUnpacked) return ran;
  const Delivery delivered = deliver_members(area, archive, dir, pattern);
  if (const Status removed = area.remove(); !removed.ok() && delivered.kind != Delivery::Kind::kFault)
    return host_fault(diag, fault, removed.message());
  switch (delivered.kind) {
    case Delivery::Kind::kMoved:
      return ArcUnpack::kUnpacked;
    case Delivery::Kind::kOverLimit:
      return ArcUnpack::kOverLimit;
    case Delivery::Kind::kForeignMember:
      refusal = delivered.text;
      return ArcUnpack::kForeignMember;
    case Delivery::Kind::kNothingTaken:
      return ArcUnpack::kNothingTaken;
    case Delivery::Kind::kFault:
      break;
  }
  return host_fault(diag, fault, delivered.text);
}

class ArcFormat final : public ArchiveFormat {
 public:
  char letter() const override { return 'A'; }
  const char* name() const override { return "ARC"; }
  const char* stand_in_variable() const override { return "VORLIX_ARC"; }
  bool known_by_head(std::string_view) const override { return false; }
  bool known_by_letter() const override { return true; }

  UnpackResult unpack(const ArchiveHost& host, const std::string& archive, const std::string& dir,
                      const std::string& pattern) const override {
    std::string refusal;
    std::string fault;
    switch (extract(host, archive, dir, pattern, refusal, fault)) {
      case ArcUnpack::kUnpacked:
        return UnpackResult::unpacked();
      case ArcUnpack::kRefused:
        return UnpackResult::refused("", "the archiver failed");
      case ArcUnpack::kOverLimit:
        return UnpackResult::refused("It holds more than " + std::to_string(kUnpackMaxMembers) + " files or more than " +
                                         std::to_string(kUnpackMaxBytes / (1024 * 1024)) + " MB.",
                                     "too many files or too large");
      case ArcUnpack::kNothingTaken:
        return UnpackResult::refused("It holds no new file " + pattern + ".", "no new file " + pattern);
      case ArcUnpack::kForeignMember:
        return UnpackResult::refused(refusal, "the archiver failed");
      case ArcUnpack::kNameTwice:
        return UnpackResult::refused("It holds a file name twice.", "a file name twice");
      case ArcUnpack::kChanged:
        return UnpackResult::changed();
      case ArcUnpack::kHostFault:
        break;
    }
    return UnpackResult::host_fault(fault);
  }

  Status pack(const ArchiveHost& host, const std::string& archive, const std::vector<std::string>& files,
              const PackRequest& how) const override {
    // An archiver may report success after a failed write: the archive it
    // made must hold the file, whole. (A stand-in archiver that makes no
    // file at all is left to its own devices.)
    const long long size = files.empty() ? -1 : host_file_size(files.front());
    Status made = add_or_move(host, archive, files, how);
    if (!made) return made;
    if (size < 0 || ::access(archive.c_str(), F_OK) != 0) return Status::ok_status();
    return arc_archive_holds(archive, host_base_name(files.front()), size);
  }
};

}  // namespace

Status arc_holds_member(std::string_view bytes, const std::string& member_name, long long size) {
  if (bytes.empty()) return Status::invalid("it is empty");
  if (bytes[0] != ARC_MARK) return Status();  // not an ARC archive: not looked into
  constexpr std::size_t kNameField = 13;
  const auto le32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  std::size_t at = 0;  // where the member's mark is
  while (at + 1 < bytes.size()) {
    const int method = static_cast<unsigned char>(bytes[at + 1]);
    if (method == 0) break;  // the end of the archive
    // name[13], compressed size, date, time, CRC, then (not in the oldest
    // kind of member) the original size.
    const std::size_t head_size = method == 1 ? kNameField + 10 : kNameField + 14;
    const std::size_t head = at + 2;
    if (bytes.size() - head < head_size) break;
    const std::uint32_t stored = le32(head + kNameField);
    const std::uint32_t original = method == 1 ? stored : le32(head + kNameField + 10);
    std::string name(bytes.substr(head, kNameField));
    name.resize(name.find('\0') == std::string::npos ? kNameField : name.find('\0'));
    // The mark, the method and the header come before the data.
    const unsigned long long data_end = head + head_size + static_cast<unsigned long long>(stored);
    if (data_end > bytes.size()) break;  // cut short
    if (same_stored_name(name, member_name)) {
      if (static_cast<long long>(original) == size) return Status();
      return Status::invalid("it holds " + name + " with " + std::to_string(original) + " bytes, not " +
                             std::to_string(size));
    }
    at = static_cast<std::size_t>(data_end);
    if (at >= bytes.size() || bytes[at] != ARC_MARK) break;
  }
  return Status::invalid("it does not hold " + member_name);
}

Status arc_archive_holds(const std::string& archive, const std::string& member_name, long long size) {
  std::string bytes;
  const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  bool read_all = fd >= 0;
  char buf[65536];
  while (read_all) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_all = false;
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!read_all) return Status::invalid(std::string("it cannot be read: ") + std::strerror(error));
  return arc_holds_member(bytes, member_name, size);
}

const ArchiveFormat& arc_format() {
  static const ArcFormat format;
  return format;
}

}  // namespace vx::platform
