// An update that cannot be used is never deleted: when the fault is the
// submitter's, it is filed with the rejected files; when it lies with this
// host (a file that cannot be written, read or renamed here), it stays
// where it is and the run ends, so that a later run can take it.
#pragma once

#include <string>

#include "platform/status.h"

namespace vx {
class Env;
struct RunConfig;

enum class UploadFault { Submitter, Local };

// Submitter: the file at path goes into the bad-file directory under its
// upper-cased name, like a rejected segment (and like one it is deleted
// only where no bad-file directory is set); the caller counts it as a file
// rejected (severity 2). Telling the submitter why is the caller's part, as
// it knows the reason. Local: the file is left alone and the failure (254,
// with reason) that ends the run is returned. day_number is this issue's, as
// file_as_bad takes it.
Status set_aside_upload(Env& env, const RunConfig& cfg, const std::string& day_number, const std::string& path,
                        UploadFault fault, const std::string& reason = "");

// Moves the file at path into the bad-file directory under name, or, beside
// an older file of that name (which stays), under the free name of
// free_name_in for this day_number, saying so on the console. A move
// that fails is a failure that ends the run, passed on.
Status file_as_bad(Env& env, const RunConfig& cfg, const std::string& day_number, const std::string& path,
                   const std::string& name);

// Removes an archive or difference file whose result is in place. A removal
// that fails is a failure that ends the run (254, with the reason): the
// upload would otherwise be taken again, and the run must not pass for a
// clean one.
Status remove_used_upload(Env& env, const std::string& path);

}  // namespace vx
