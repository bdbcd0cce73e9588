// A checking run without an update directory leaves an accepted upload where
// it lies, for the processing run to take. The uploads it left, and told
// their submitters of, are kept in the messages directory, so that the next
// checking run sends no second receipt for a file that still lies there as
// it was; a file changed in any byte is a new upload and is told again. A
// run that takes the uploads away (a processing run, or a checking run with
// an update directory) sends no second receipt for them either, and ends
// the memory.
#pragma once

#include <string>
#include <vector>

namespace vx {
class Env;
struct RunConfig;

// The file that holds the memory, in the messages directory.
inline constexpr const char* kReceiptsSentName = "RECEIPTS.DAT";

struct ReceiptsSent {
  bool read = false;
  std::vector<std::string> before;  // the uploads told of by earlier runs
  std::vector<std::string> now;     // the uploads this run leaves in place
};

// True when this run leaves accepted uploads in place.
bool leaves_uploads(const RunConfig& cfg);

// The upload at path as the memory knows it: its name, size and a hash of
// its bytes ("" when it cannot be read).
std::string upload_identity(Env& env, const std::string& path);

// True when uploads are to be known by their identity in this run: it
// leaves them in place, or an earlier run that did has told of some (the
// run that takes them then sends no second receipt either). Reads the
// memory at the first call.
bool receipts_remembered(Env& env, const RunConfig& cfg, ReceiptsSent& sent);

// True when an earlier run told the submitter of this very upload.
bool told_before(const ReceiptsSent& sent, const std::string& identity);

// Writes what this run left in place (or removes the memory when the run
// took the uploads away). A memory that cannot be written is a warning: the
// worst it does is a second receipt.
void keep_receipts_sent(Env& env, const RunConfig& cfg, const ReceiptsSent& sent);

}  // namespace vx
