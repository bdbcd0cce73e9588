/*
 * Chooses among uploads and judges whether they are still changing, from FileStatus values alone.
 */
#include "intake/upload_choice.h"

namespace vx {

int newest_upload(const std::vector<UploadCandidate>& candidates) {
  int best = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // Strictly greater, so a tie keeps the earlier index: times 5, 9, 9 give 1.
    if (best < 0 || candidates[i].status.changed_ns > candidates[static_cast<std::size_t>(best)].status.changed_ns)
      best = static_cast<int>(i);
  }
  return best;
}

long long unsettled_age(const FileStatus& status, std::time_t now) {
  constexpr long long kNs = 1000000000LL;
  const long long now_ns = static_cast<long long>(now) * kNs;
  // now has whole seconds only, so one second ahead is allowed: a change at 100.4 with now 100
  // yields age 0.
  if (status.changed_ns <= 0 || status.changed_ns > now_ns + kNs) return -1;
  const long long age_ns = now_ns - status.changed_ns;
  if (age_ns >= kUploadSettleSeconds * kNs) return -1;
  return age_ns < 0 ? 0 : age_ns / kNs;
}

bool upload_unchanged(const FileStatus& before, const FileStatus& after) {
  return after.exists && after.identity == before.identity && after.size == before.size &&
         after.changed_ns == before.changed_ns;
}

}  // namespace vx
