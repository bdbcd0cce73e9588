// An upload that changed while it was read (a plain file, an archive, a
// difference file) was not read whole: nothing of it may be published or
// told to its sender, and it is not the sender's fault. The run ends as on
// this host's fault, and the upload stays where it is for the next run.
#pragma once

#include <string>

#include "platform/env.h"
#include "platform/status.h"

namespace vx {
struct RunSummary;

// The failure that ends the run (254), with the line and the record's
// decision and notice, for the upload at path that changed while it was read.
Status end_on_changed_upload(Env& env, RunSummary& summary, const std::string& path);

// The same failure unless the upload at path is the one seen before.
Status check_upload_unchanged(Env& env, RunSummary& summary, const std::string& path, const FileStatus& before);

}  // namespace vx
