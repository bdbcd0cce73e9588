// Where a submitted sub-segment was found: told by intake, shown by the
// run's summary and report page.
#pragma once

namespace vx {

enum SubmissionSource : int {
  SOURCE_ERROR = -1,
  SOURCE_NONE = 0,
  SOURCE_UPLOADS = 1,
  SOURCE_MAILFILES = 2,
  SOURCE_UPDATE = 3,
  SOURCE_MASTER = 4,
};

}  // namespace vx
