// What the intake decided about an upload beyond taking it: one passed over
// for a newer one, one left for the next run because it was still changing.
#pragma once

#include <string>

namespace vx {

struct UploadDecision {
  enum Kind {
    SUPERSEDED,          // an older upload for the same line, filed as bad (or removed)
    LEFT_UNSETTLED,      // changed moments before the run: left where it lies
    CHANGED_WHILE_READ,  // changed while it was read: left, and the run ends
  };
  Kind kind = SUPERSEDED;
  std::string file;        // the upload, upper-cased, without directory
  std::string newer;       // SUPERSEDED: the upload taken in its place
  long long age_seconds = 0;  // LEFT_UNSETTLED: how long before the run it changed
};

}  // namespace vx
