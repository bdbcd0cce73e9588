// Finding a submitted sub-segment and turning archives and difference files
// into full segment files.
#pragma once

#include <memory>
#include <string>

#include "core/severity.h"
#include "core/submission_source.h"
#include "platform/env.h"
#include "platform/status.h"

namespace vx {
class Env;
struct Run;
struct RunConfig;
class Stream;
class StagedFile;
struct DiffFault;

// Clears what an unpacking stopped midway (a killed run) left in the
// receiving directories, before any update is looked for. One that cannot be
// cleared is a failure that ends the run (254): a file moved out of it just
// before the stop could otherwise be passed over as a second name of another
// file.
Status clear_receiving_scratch(Env& env, const RunConfig& cfg);

// What the search of one directory found: nothing, a file that went before
// it could be opened, or a file now open for input.
enum class Found { Nothing, Gone, Opened };

// The search's outcome, with the worst severity of the uploads it set aside
// on the way (an archive or difference file that could not be used: 2).
// The file found as it stood before it was opened, for the look after it is
// read (status).
struct DirectorySearch {
  Found found = Found::Nothing;
  Severity set_aside = Severity::kNone;
  FileStatus status;
};
struct SubmissionSearch {
  int source = SOURCE_NONE;  // SOURCE_ERROR for a file that went before it was opened
  Severity set_aside = Severity::kNone;
  FileStatus status;
};

// A failure of this host (a directory or file that cannot be looked at,
// read, written or renamed) is returned: it ends the run.
Result<SubmissionSearch> find_submission(Run& run, std::unique_ptr<Stream>& input, const std::string& table_name,
                                         std::string& found_path, int stage, bool received_only);
// In a receiving directory (kept_directory false) an upload that changed
// moments before is left for the next run (see intake/upload_choice.h)
// unless settle is false: for a copy this program made itself.
Result<DirectorySearch> find_in_directory(Run& run, std::unique_ptr<Stream>& input, const std::string& dir,
                                          std::string& found_path, const std::string& base, const std::string& ext,
                                          bool kept_directory, bool settle = true);
// True when out_path was made and verified by its CRC, false otherwise
// (nothing is left then). The new file is written under a temporary name
// and renamed into place once verified. Closes base. A file that cannot be
// written or renamed here is a failure that ends the run (254).
Result<bool> apply_difference_file(Env& env, std::unique_ptr<Stream> base, const std::string& diff_path,
                                   const std::string& out_path);
// The same, but the verified file is left finished under result's
// temporary name, for the caller to put in place; why it gave none is told
// in fault when one is given.
Result<bool> apply_difference_into(Env& env, std::unique_ptr<Stream> base, const std::string& diff_path,
                                   StagedFile& result, DiffFault* fault = nullptr);

}  // namespace vx
