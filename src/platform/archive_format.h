// Archive formats: what the program knows of a kind of archive, in one
// place per format.
//
// A format has the first letter of its archives' extension ('A' for ARC,
// 'Z' for ZIP), the word that names it in the ARCHIVER statement, and a way
// to tell a received file as one of its archives: by the file's first bytes
// (whatever its name), or, for a format whose archives carry no mark of their
// own, by the first letter of the file's extension. It unpacks an archive
// into a receiving directory and packs files into an archive (adding them,
// or moving them in).
//
// Unpacking never writes into the receiving directory directly: the members
// go into a fresh private directory below it (platform/unpack_area.h), must
// all be plain files of the sub-segment's own name (the pattern "NAME.*"),
// and only then move into the receiving directory, never over an entry that
// is there. An archive over the limits below is not unpacked.
//
// The formats work on host paths; the program reaches them through its Env
// (Env::unpack_archive, Env::pack_archive), which maps its paths first.
// Every format the program knows is a row of the table in
// archive_formats.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace vx {
class Stream;

inline constexpr long long kUnpackMaxMembers = 64;
inline constexpr long long kUnpackMaxBytes = 64LL * 1024 * 1024;
// How many of a received file's first bytes its format is told by.
inline constexpr std::size_t kArchiveHeadBytes = 32;

// What an unpacking came to. Refused: the archive is the submitter's to
// mend (status kInvalid); sentence then tells the submitter why ("" when
// the archiver said so on the console itself) and reason is the short form
// for the run's summary. Any other failure is this host's (no room, a read
// or write that failed, an archiver that could not run): the status's
// message is the host's reason ("" when it is not known), and the archive
// must not be held against the submitter.
struct UnpackResult {
  Status status;
  std::string sentence;
  std::string reason;

  static UnpackResult unpacked() { return {}; }
  static UnpackResult refused(std::string sentence, std::string reason) {
    UnpackResult r;
    r.status = Status::invalid(sentence);
    r.sentence = std::move(sentence);
    r.reason = std::move(reason);
    return r;
  }
  static UnpackResult host_fault(std::string why) {
    UnpackResult r;
    r.status = Status::io_error(std::move(why));
    return r;
  }
  // The archive changed while it was read (a writer still adding to it):
  // nothing of it was taken, and it is not the submitter's fault.
  static UnpackResult changed() {
    UnpackResult r = host_fault(kChangedWhileRead);
    r.changed_while_read = true;
    return r;
  }
  static constexpr const char* kChangedWhileRead = "it changed while it was read";
  bool changed_while_read = false;

  bool ok() const { return status.ok(); }
  bool is_refused() const { return status.code() == Status::Code::kInvalid; }
  bool is_host_fault() const { return !ok() && !is_refused(); }
};

// How files go into an archive: added (they stay) or moved (they are gone
// once the archive holds them); variant is what the ARC statement gave
// ("5", "6" or ""), for a format that takes it.
struct PackRequest {
  bool move = false;
  std::string variant;
};

// What a format may use of this host: the program that stands in for its
// outside archiver ("" for the real one), and where the archiver's own talk
// goes (capture when set, else diag, which also gets the format's own
// complaints).
struct ArchiveHost {
  std::string stand_in;
  Stream* capture = nullptr;
  Stream* diag = nullptr;
};

class ArchiveFormat {
 public:
  virtual ~ArchiveFormat() = default;

  // The first letter of its archives' extension (upper case).
  virtual char letter() const = 0;
  // Its word in the ARCHIVER statement and the run's summary ("ARC").
  virtual const char* name() const = 0;
  // The variable of the process environment that names a program standing
  // in for its outside archiver; null when it has none.
  virtual const char* stand_in_variable() const { return nullptr; }

  // True when a file that begins with head (up to kArchiveHeadBytes bytes,
  // fewer for a shorter file) is one of its archives, whatever its name.
  virtual bool known_by_head(std::string_view head) const = 0;
  // True when a received file whose extension begins with letter() is taken
  // for one of its archives (when no format knows it by its first bytes).
  virtual bool known_by_letter() const { return false; }

  // Unpacks the host file archive into the host directory dir; only files
  // of pattern ("NAME.*") may be in it. Host paths.
  virtual UnpackResult unpack(const ArchiveHost& host, const std::string& archive, const std::string& dir,
                              const std::string& pattern) const = 0;
  // Packs the host files, under their own names, into the host file
  // archive. A failure's message is told apart: kInvalid when the archive
  // made is not what was asked (the message goes into the abort line), any
  // other code with a message to show on a line of its own ("" when the
  // archiver said it on the console itself).
  virtual Status pack(const ArchiveHost& host, const std::string& archive, const std::vector<std::string>& files,
                      const PackRequest& how) const = 0;
};

// The formats this program knows, the default (ARC) first.
using ArchiveFormats = std::vector<const ArchiveFormat*>;
const ArchiveFormats& builtin_archive_formats();

// The format of formats with this letter or ARCHIVER word (letter case
// ignored); null when none has it.
const ArchiveFormat* format_by_letter(const ArchiveFormats& formats, char letter);
const ArchiveFormat* format_by_name(const ArchiveFormats& formats, const std::string& name);
// The format a received file is an archive of, by its first bytes (head)
// and else the first letter of its extension; null when it is none.
const ArchiveFormat* received_format(const ArchiveFormats& formats, std::string_view head,
                                     const std::string& extension);

}  // namespace vx
