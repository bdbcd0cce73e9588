// An upload that changed while it was read (a plain file, an archive, a
// difference file) was not read whole: nothing of it may be published or
// told to its sender, and it is not the sender's fault. The run ends as on
// this host's fault, and the upload stays where it is for the next run.
#pragma once

#include <string>

#include "platform/env.h"

namespace vx {
struct Run;

// The status of the upload at path as the run finds it; a status that
// cannot be had ends the run.
FileStatus upload_status(Run& run, const std::string& path);

// Ends the run, with the line and the record's decision and notice, for the
// upload at path that changed while it was read.
[[noreturn]] void end_on_changed_upload(Run& run, const std::string& path);

// Ends the run as above unless the upload at path is the one seen before.
void check_upload_unchanged(Run& run, const std::string& path, const FileStatus& before);

}  // namespace vx
