// The archiver "ARC" on this host.
//
// The program speaks to its archiver in the words of its home system:
//   A, A5, A6  <archive> <file>...   add the files to the archive
//   M, M5, M6  <archive> <file>...   move them into it (the files are gone)
//   EW <archive> <DIR>\*.*           extract every file into DIR
// with paths in the program's form. Here they become commands of the ARC
// archiver of the Debian package "arc" (5.21), which takes host paths, has no
// switch digits and extracts into its working directory:
//   arc a <archive> <file>..., arc m <archive> <file>..., arc xo <archive>
// ("o": an archive that holds a name twice would otherwise make arc ask on
// its standard input, forever). A program named by VORLIX_ARC may stand in
// for arc: it receives the program's own word, then host paths, as separate
// arguments, and its exit status counts.
//
// Extraction never writes into DIR directly. The archiver runs in a fresh
// private directory below DIR. What it left there must be regular files with
// plain names (see is_safe_name; no links, no subdirectories, no second hard
// link) that match the pattern of the target ("DIR\HUB500.*" takes only
// HUB500.*): anything else refuses the archive whole, and nothing of it
// reaches DIR. The files then move into DIR, never over an entry of the same
// name (letter case ignored): one submitter's archive cannot replace
// another's upload, nor an archive itself. The private directory goes with
// whatever else is in it.
//
// Limits: an archive of more than kUnpackMaxMembers members or of more than
// kUnpackMaxBytes unpacked is not unpacked (the real arc's listing is read
// first; each file it writes is held to the byte limit; what any archiver
// leaves is counted again).
#pragma once

#include <string>
#include <vector>

namespace vx {
class Stream;

inline constexpr long long kUnpackMaxMembers = 64;
inline constexpr long long kUnpackMaxBytes = 64LL * 1024 * 1024;

// Statuses an extraction gets from this layer itself, beside the archiver's:
// over a limit (nothing unpacked); no member could be taken (none new, or
// none of the pattern); this host could not unpack it (no room for the
// private directory, a move that failed, a read error, an archiver that
// could not run or wrote less than the archive holds); the archive holds a
// member name twice. Any other non-zero status is the archiver's own
// refusal of the archive.
inline constexpr int UNPACK_OVER_LIMIT = 120;
inline constexpr int UNPACK_NOTHING_TAKEN = 121;
inline constexpr int UNPACK_LOCAL_FAULT = 122;
// A member that is not a plain file of the pattern: nothing unpacked; the
// sentence that names it is the Env's last_error().
inline constexpr int UNPACK_FOREIGN_MEMBER = 123;
inline constexpr int UNPACK_NAME_TWICE = 124;
}  // namespace vx

namespace vx::platform {

class HostPaths;

enum class ArchiverAction { Unknown, Add, Move, Extract };

struct ArchiverWord {
  const char* word;
  ArchiverAction action;
};

// The action that an archiver word asks for (letter case ignored).
ArchiverAction archiver_action(const std::string& word);

// Runs an archiver command (args[0] is the word, then program paths).
// stand_in is the VORLIX_ARC program, empty for the real arc. The archiver's
// own output goes to our standard error or into capture; refusals of this
// layer are written to diag. Returns the exit status, non-zero on failure;
// with UNPACK_FOREIGN_MEMBER, *refusal says which member was refused; for
// UNPACK_LOCAL_FAULT the reason goes into *fault as well.
int run_archiver(const HostPaths& paths, const std::string& stand_in,
                 const std::vector<std::string>& args, Stream* capture, Stream& diag,
                 std::string* refusal = nullptr, std::string* fault = nullptr);

// Empty when an archive member may reach the receiving directory: a plain
// file (plain_file) under a bare name (no directory part) of the pattern.
// Otherwise the sentence for the submitter that names the member (control
// characters shown as "?", cut after 40 characters) and what is wrong.
std::string member_refusal(const std::string& name, const std::string& pattern, bool plain_file);

// Removes a host directory tree without following symbolic links.
bool remove_tree(const std::string& path);

// Moves the acceptable files of the host directory work into the host
// directory dir by the rules above; false when work cannot be read or a
// move failed, with the reason in *fault.
bool move_plain_files(const std::string& work, const std::string& dir, std::string* fault = nullptr);

// Makes a fresh private directory below the host directory dir, with an empty
// subdirectory in it for unpacking; returns the private directory (remove it
// with remove_tree), empty on failure (the reason in *fault). work receives
// the subdirectory.
std::string make_unpack_holder(const std::string& dir, std::string& work, std::string* fault = nullptr);

// Removes the private directories that an unpacking stopped midway (a
// killed run) left in the host directory dir. A file moved out of one just
// before the stop then has its one name again. False with the reason in why.
bool clear_unpack_leftovers(const std::string& dir, std::string& why);

}  // namespace vx::platform
