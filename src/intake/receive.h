// Finding a submitted sub-segment and turning archives and difference files
// into full segment files.
#pragma once

#include <memory>
#include <string>

#include "core/submission_source.h"

namespace vx {
class Env;
struct Run;
class Stream;
class StagedFile;
struct DiffFault;

// Clears what an unpacking stopped midway (a killed run) left in the
// receiving directories, before any update is looked for. One that cannot be
// cleared ends the run (254): a file moved out of it just before the stop
// could otherwise be passed over as a second name of another file.
void clear_receiving_scratch(Run& run);

int find_submission(Run& run, std::unique_ptr<Stream>& input, const std::string& table_name,
                    std::string& found_path, int stage, bool received_only);
// In a receiving directory (kept_directory false) an upload that changed
// moments before is left for the next run (see intake/upload_choice.h)
// unless settle is false: for a copy this program made itself.
int find_in_directory(Run& run, std::unique_ptr<Stream>& input, const std::string& dir,
                      std::string& found_path, const std::string& base, const std::string& ext,
                      bool kept_directory, bool settle = true);
// 0 when out_path was made and verified by its CRC, -1 otherwise (nothing
// is left then). The new file is written under a temporary name and renamed
// into place once verified. Closes base. A file that cannot be written or
// renamed here ends the run (254).
int apply_difference_file(Env& env, std::unique_ptr<Stream> base, const std::string& diff_path,
                          const std::string& out_path);
// The same, but the verified file is left finished under result's
// temporary name, for the caller to put in place; why it gave none is told
// in fault when one is given.
int apply_difference_into(Env& env, std::unique_ptr<Stream> base, const std::string& diff_path,
                          StagedFile& result, DiffFault* fault = nullptr);

}  // namespace vx
