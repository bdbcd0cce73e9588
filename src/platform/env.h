// The host environment: the only way the program reaches files, directories,
// the clock, the console and outside programs.
//
// Paths handed to an Env are in the program's own form: an optional drive
// letter and colon, backslashes (forward slashes accepted), any letter case.
// The Env maps them onto the host: drive C: is the host root (or the directory
// named by VORLIX_DRIVE_C), another drive X: exists only when VORLIX_DRIVE_X
// names a host directory. Components are matched to existing host entries
// without regard to letter case; a component that does not exist keeps the
// form the program gave it. The current drive and the current directory of
// each drive are emulated here: the process itself never changes directory.
#pragma once

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive_format.h"
#include "platform/cpu_level.h"
#include "platform/status.h"
#include "platform/stream.h"

namespace vx {

struct LocalTime {
  int sec = 0, min = 0, hour = 0;
  int mday = 1;   // 1..31
  int mon = 0;    // 0 = January
  int year = 0;   // full year, e.g. 2000
  int wday = 0;   // 0 = Sunday
  int yday = 0;   // 0..365
  int isdst = 0;  // >0 summer time, 0 not, <0 unknown
};

enum class EntryType { None, File, Directory };
// Write creates or truncates; Append creates when missing and writes at the
// end; CreateNew creates a file that must not exist yet (never through a link).
enum class Access { Read, Write, ReadWrite, Append, CreateNew };

// What a path names, seen without following a symbolic link.
struct FileStatus {
  bool exists = false;
  bool symlink = false;   // a symbolic link (followed for nothing else below)
  bool regular = false;   // a plain file (for a link: what it points to)
  bool directory = false;  // a directory (for a link: what it points to)
  bool device = false;    // a character or block device, a pipe or a socket
  unsigned long links = 0;  // hard links to the file
  long long size = -1;
  // When the file was last changed, in nanoseconds since the epoch by the
  // host's clock (0 when unknown), and which file the name stands for: an
  // upload that a writer is still adding to changes one or the other.
  long long changed_ns = 0;
  unsigned long long identity = 0;
};

// An exclusive lock on a file, held until the object is destroyed (or the
// process ends: the kernel releases it).
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// Every call that can fail says so: one that only acts returns a Status; one
// that yields something gives it back and leaves the outcome in why, which
// every caller gives (a success clears it). A failure carries the host's reason ("No space left on
// device"), the file it concerns is added by the caller.
class Env {
 public:
  virtual ~Env() = default;

  // Current drive (an upper-case letter) and the emulated current directories.
  virtual char current_drive() const = 0;
  // Makes the drive current; a failure (and nothing changed) when it does not
  // exist.
  virtual Status set_current_drive(char letter) = 0;
  // Full current directory of the current drive in normal form ("C:\SRV\NL",
  // the root is "C:\"). A failure when it cannot be read.
  virtual Status current_dir(std::string& out) const = 0;
  // Changes the current directory of the current drive like chdir would: the
  // path is relative to it, or rooted ("\X"), with "." and ".." understood.
  // A drive prefix in the path selects that drive's current directory instead.
  // A failure when the target is not an existing directory.
  virtual Status change_dir(const std::string& path) = 0;

  virtual EntryType entry_type(const std::string& path) = 0;
  // Size in bytes, or -1 when the file cannot be opened (the reason in why).
  virtual long long file_size(const std::string& path, Status& why) = 0;
  // Removes a plain file, also a read-only one.
  virtual Status remove_file(const std::string& path) = 0;
  // Renames; fails when the target exists or lies on another host file system.
  virtual Status rename_file(const std::string& from, const std::string& to) = 0;
  // Renames over the target in one step when it exists (a plain file or a
  // link, never a directory): the target's name always holds either the old
  // file or the new one.
  virtual Status replace_file(const std::string& from, const std::string& to) {
    remove_file(to).ignore();  // a target that cannot go fails the rename
    return rename_file(from, to);
  }
  // Syncs a directory, so that the names made, renamed or removed in it
  // last through a crash of the host.
  virtual Status sync_directory(const std::string& path) {
    (void)path;
    return Status();
  }
  // Gives a plain file (never through a link) the permissions of a file this
  // process creates (0666 less the umask): for one filed away under another
  // program's permissions.
  virtual Status give_usual_mode(const std::string& path) {
    (void)path;
    return Status();
  }
  // What path names; a failure when it cannot be looked at (st.exists false).
  virtual Status file_status(const std::string& path, FileStatus& st) {
    st = FileStatus{};
    const EntryType t = entry_type(path);
    st.exists = t != EntryType::None;
    st.regular = t == EntryType::File;
    st.directory = t == EntryType::Directory;
    st.links = st.exists ? 1 : 0;
    Status sized;  // a plain file that cannot be sized has size -1
    st.size = st.regular ? file_size(path, sized) : -1;
    return Status();
  }
  // Opens a plain file (never a directory); null when it cannot be opened,
  // the reason in why.
  [[nodiscard]] virtual std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode,
                                                     Status& why) = 0;
  // Takes an exclusive lock on the file (created when missing, never through a
  // symbolic link). wait: block until it is free; else fail at once when
  // another process holds it (a busy Status). Null on failure, with the
  // reason in why. The holder may remove the file before it lets go: a lock
  // is only taken on the file that the name stands for.
  [[nodiscard]] virtual std::unique_ptr<FileLock> lock_file(const std::string& path, bool wait,
                                                            Status& why) = 0;
  // Names (bare, as on disk) of the plain files of dir that match the
  // wildcard pattern ("*", "?", "NAME.*" also matches "NAME"; case ignored),
  // sorted by their upper-case form. An empty dir is the current directory;
  // a directory part in the pattern is searched below dir. Directories,
  // symbolic links and other special entries are never listed, nor names that
  // would change meaning when joined to a path (a backslash, a colon or a
  // control character in them).
  virtual std::vector<std::string> find_files(const std::string& dir, const std::string& pattern) = 0;
  // find_files that tells an empty directory from one that cannot be read:
  // a failure when the directory cannot be opened or read to its end.
  virtual Status list_files(const std::string& dir, const std::string& pattern,
                            std::vector<std::string>& names) {
    names = find_files(dir, pattern);
    return Status();
  }

  // The processor level the run's fast paths may use: the processor's own,
  // lowered by VORLIX_CPU (see cpu_level.h).
  virtual CpuLevel cpu_level() { return processor_level(); }

  // Seconds since the epoch (VORLIX_NOW when set) and local time (TZ).
  virtual std::time_t now() = 0;
  // This process's id, and whether a process of that id runs on this host
  // (an id that cannot be looked at counts as running).
  virtual long process_id() { return 0; }
  virtual bool process_running(long pid) {
    (void)pid;
    return true;
  }
  virtual LocalTime local_time(std::time_t t) = 0;
  // The same time in UTC (isdst 0).
  virtual LocalTime utc_time(std::time_t t) = 0;

  // Runs an outside program without a shell, each argument handed over as it
  // is; an argument that names a drive ("X:...") or holds a backslash is a
  // program path and is mapped to its host path first. Standard input is
  // empty; the program's output goes to err(). Returns the exit status:
  // non-zero also when the program cannot be run (127) or a signal ended it.
  virtual int run_program(const std::string& program, const std::vector<std::string>& args) = 0;

  // Makes a directory (its parent must exist); ok when it exists afterwards.
  virtual Status make_directory(const std::string& path) = 0;
  // The same for a directory that another program finds by its name: the last
  // component is made on the host exactly as given, whatever the lower-case
  // setting, and an entry whose name differs from it only in letter case does
  // not count. A failure when it cannot be made.
  virtual Status make_directory_named(const std::string& path) = 0;

  // Waits the given time before the program goes on (a mailer's busy flag,
  // for one, is waited for in steps).
  virtual void pause(int milliseconds) = 0;

  // Archives, by the formats of platform/archive_format.h, on program paths.
  // The formats this host knows, the default first.
  virtual const ArchiveFormats& archive_formats() { return builtin_archive_formats(); }
  // The first bytes of the file (at most n), by which its archive format is
  // told: "" for a file that is not there or not a plain file; a failure,
  // with the reason, when it is there but cannot be read.
  virtual Status read_head(const std::string& path, std::size_t n, std::string& head) = 0;
  // Unpacks the archive into dir by its format; only files of the pattern
  // ("NAME.*") may be in it, and nothing reaches dir unless all may.
  virtual UnpackResult unpack_archive(const ArchiveFormat& format, const std::string& archive,
                                      const std::string& dir, const std::string& pattern) = 0;
  // Removes what an unpacking stopped midway (a killed run) left in the
  // receiving directory dir: the private directories that archives are
  // unpacked in (see platform/unpack_area.h). The names of the members
  // that an unpacking so finished moves into dir are added to finished.
  virtual Status clear_unpack_scratch(const std::string& dir, std::vector<std::string>* finished = nullptr) {
    (void)dir;
    (void)finished;
    return Status::ok_status();
  }
  // Packs the files, under their own names, into the archive by its format,
  // adding them or moving them in.
  virtual Status pack_archive(const ArchiveFormat& format, const std::string& archive,
                              const std::vector<std::string>& files, const PackRequest& how) = 0;

  // Standard input as a binary stream, for a command that reads a file from
  // it; null when there is none, the reason in why.
  [[nodiscard]] virtual std::unique_ptr<Stream> open_stdin(Status& why) {
    why = Status::not_found("no standard input");
    return nullptr;
  }
  // A fresh private directory (mode 0700) in the host's directory for
  // temporary files (TMPDIR, else /tmp), reachable as a drive of its own:
  // returns its path ("Z:\"), or "" with the reason in why.
  virtual std::string make_scratch_directory(Status& why) {
    why = Status::io_error("no scratch directory on this host");
    return {};
  }
  // Removes a directory that make_scratch_directory gave, with everything
  // in it (links are removed, never followed); a failure when something stays.
  virtual Status remove_scratch_directory(const std::string& /*path*/) {
    return Status::io_error("no scratch directory on this host");
  }

  // With lower set, a path component that does not exist yet gets its
  // lower-case form on the host (files and directories made from then on);
  // existing entries are still found whatever their letter case.
  virtual void set_lower_case_names(bool lower) = 0;

  virtual Stream& out() = 0;  // standard output
  virtual Stream& err() = 0;  // standard error

  // The host path a program path maps to (for messages and tests).
  virtual std::string host_path(const std::string& path) = 0;

  // The program path of a file named on the command line as the host names
  // it (/home/hub/net931.txt, ./net931.txt), wherever it lies; a name in the
  // program's own form (with a drive or a backslash) is given back as it is.
  virtual std::string given_path(const std::string& arg) { return arg; }
};

// The environment of this process on a POSIX host. The console goes to the
// process's standard output and error, or to the given streams (tests).
// Drive mappings (VORLIX_DRIVE_X), VORLIX_NOW and the programs that stand in
// for the archive formats' archivers (VORLIX_ARC) are read from the process
// environment when the Env is made.
std::unique_ptr<Env> make_posix_env(Stream* out = nullptr, Stream* err = nullptr);

// Wildcard match of one file name, letter case ignored, with the rules above.
bool match_wildcard(const std::string& pattern, const std::string& name);

}  // namespace vx
