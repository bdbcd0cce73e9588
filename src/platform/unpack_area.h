// What every archive format does alike when it unpacks, on host paths: the
// private directory below the receiving directory that members are
// unpacked into, the rule of which members may leave it (plain files of the
// sub-segment's own name), and their move into the receiving directory.
//
// The private directory is DIR/.vorlix-unpack-XXXXXX, and the members go one
// level further down (its subdirectory FILES), so that even a name with one
// "../" in front stays inside it. A member moves into DIR only when it is a
// regular file under its only name (no link, no second hard link, no
// directory), its name bare (see is_safe_name) and of the pattern ("HUB500.*"
// takes only HUB500.*), and never over an entry of the same name (letter case
// ignored): one submitter's archive cannot replace another's upload, nor an
// archive itself. The private directory goes with whatever else is in it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/status.h"

namespace vx::platform {

// The first bytes (at most n) of a host file, by which its archive format is
// told; empty for a file that is not there or not a plain file. A failure
// when it is there but cannot be read.
Status read_file_head(const std::string& host_file, std::size_t n, std::string& head);

// Empty when an archive member may reach the receiving directory: a plain
// file (plain_file) under a bare name (no directory part) of the pattern.
// Otherwise the sentence for the submitter that names the member (control
// characters shown as "?", cut after 40 characters) and what is wrong.
std::string member_refusal(const std::string& name, const std::string& pattern, bool plain_file);

// Whether an archive looked at before and after it was read is the same
// file, unchanged: a writer still adding to it changes its size or time.
inline bool same_file_state(const struct stat& before, const struct stat& after) {
  return after.st_ino == before.st_ino && after.st_size == before.st_size &&
         after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// The private directory of one unpacking, removed with everything in it by
// remove(), or when the object goes.
class UnpackArea {
 public:
  // Makes it below the host directory dir; on failure made() is false and
  // fault() says why.
  explicit UnpackArea(const std::string& dir);
  ~UnpackArea();
  UnpackArea(const UnpackArea&) = delete;
  UnpackArea& operator=(const UnpackArea&) = delete;

  bool made() const { return !holder_.empty(); }
  const std::string& fault() const { return fault_; }
  // The empty directory that members are unpacked into.
  const std::string& work() const { return work_; }
  // Where the archive lies once it is taken (see take_members).
  std::string taken() const;
  // Removes the directory with everything in it: once the members are
  // delivered, one that stays is a fault of this host (the next run clears
  // it), not an unpacking that went well.
  Status remove();

 private:
  std::string holder_;
  std::string work_;
  std::string fault_;
};

enum class MoveResult { kMoved, kNothingTaken, kFault };

// Moves the acceptable files of work that match pattern into dir (names
// not of the pattern, and entries that are not plain files, are passed
// over): kNothingTaken when no file was moved, kFault (the reason in
// *fault) when a move failed or work cannot be read.
MoveResult move_members(const std::string& work, const std::string& dir, const std::string& pattern,
                        std::string* fault);

// Moves the members of work into dir as move_members does, taking the
// archive (a host path) into the area first: its name in the receiving
// directory goes in one step, and from then on the area stands for it. A
// kill at any instant thus leaves either the archive in dir (the area is
// cleared and it is unpacked again) or an area holding the taken archive,
// whose members the next run moves on (clear_unpack_leftovers): each member
// is taken once, the archive never again. Nothing is taken when no member
// can be moved. A fault after the archive was taken puts it back.
MoveResult take_members(const UnpackArea& area, const std::string& archive, const std::string& dir,
                        const std::string& pattern, std::string* fault);

// What became of the members an archive left in the private directory.
struct Delivery {
  enum class Kind {
    kMoved,          // its files are in the receiving directory
    kOverLimit,      // more than kUnpackMaxMembers members or kUnpackMaxBytes bytes
    kForeignMember,  // text: the sentence that names a member not of the pattern
    kNothingTaken,   // no file could be taken (none new, or none of the pattern)
    kFault,          // text: why this host could not look at or move them
  };
  Kind kind = Kind::kMoved;
  std::string text;
};

// Hands on what an archive left in work to the receiving directory dir by
// the rules above: under the limits, every entry a plain file of the
// pattern, or nothing at all.
// The archive is taken as take_members takes it.
Delivery deliver_members(const UnpackArea& area, const std::string& archive, const std::string& dir,
                         const std::string& pattern);

// Removes a host directory tree without following symbolic links.
bool remove_tree(const std::string& path);

// Removes the private directories that an unpacking stopped midway (a
// killed run) left in the host directory dir. A file moved out of one just
// before the stop then has its one name again. One that holds its taken
// archive is finished first: the members still in it are moved into dir
// (never over an entry there), the archive goes with the directory. The
// names of the members moved so are added to finished.
Status clear_unpack_leftovers(const std::string& dir, std::vector<std::string>* finished = nullptr);

}  // namespace vx::platform
