// Which of the uploads found for one sub-segment is taken, and whether it
// is whole yet.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/env.h"

namespace vx {

// An upload changed less than this many seconds before the run is left for
// the next run: a writer (a mailer receiving it, a web form, a copy over a
// slow line) may still be adding to it. Half a minute covers the pauses of
// a stalled connection (its retries back off 1, 2, 4, 8 seconds), and what
// is left waits only for the next run; a writer that pauses longer is
// caught by the check after reading (upload_unchanged).
inline constexpr long long kUploadSettleSeconds = 30;

struct UploadCandidate {
  std::string name;  // bare, as on disk
  FileStatus status;
};

// The index of the newest candidate by the time it was last changed; of
// two changed at the same instant the first (in name order). -1 when there
// is none.
int newest_upload(const std::vector<UploadCandidate>& candidates);

// How many seconds before now the file was changed, when that is less than
// kUploadSettleSeconds; -1 when it has settled. A time after now (a clock
// set differently, or the sender's time kept by the transfer) says nothing
// of a writer and counts as settled.
long long unsettled_age(const FileStatus& status, std::time_t now);

// True when the file that path names is the one seen as before: the same
// file, of the same size, changed last at the same time.
bool upload_unchanged(const FileStatus& before, const FileStatus& after);

}  // namespace vx
