// The steps of receiving an update that turn what a receiving directory holds
// into a full segment file, shared by the files of intake/ that make them up.
#pragma once

#include <string>

#include "core/run_summary.h"
#include "core/severity.h"
#include "platform/status.h"

namespace vx {
class ArchiveFormat;
class Env;
struct Run;
struct RunConfig;
struct RunState;

// Makes current_file_name the upper-cased file-name part of path.
void set_current_file_name(RunState& st, Env& env, const std::string& path);

// Unpacks the archive at archive_path into dir by its format and deletes
// it; it must hold files base.* and nothing else. An archive that is not
// unpacked (it holds another member, is damaged, over the limits, ...) is
// set aside (intake/unusable_upload.h) and the submitter told why: the
// severity is then 2, else 0. When this host is to blame, the failure (254)
// that ends the run is returned and the archive stays where it is.
Result<Severity> unpack_received_archive(Run& run, const ArchiveFormat& format, const std::string& dir,
                                         const std::string& archive_path, const std::string& base);

// Rebuilds base.N0 in dir from the difference file at diff_path against the
// kept issues N0, N1, N2 of base and deletes the difference file once the
// result is in place. When no issue gives a verified result, the submitter
// is told and the difference file is set aside: the severity is then 2.
Result<Severity> apply_received_difference(Run& run, const std::string& dir, const std::string& diff_path,
                                           const std::string& base);

// How a "how it came" of a file rebuilt from a difference file begins.
inline constexpr char kViaDifferenceFile[] = "difference file ";

// For the run's record: the upload at path, in the receiving directory dir,
// was received as what (an archive unpacked, a difference file applied);
// or could not be used (what: SearchStep::NOT_UNPACKED or NOT_APPLIED) for
// reason, told whole as told; or intake said a notice of a file it passed
// over.
void note_received_via(RunSummary& summary, const std::string& what);
void note_unusable(RunSummary& summary, Env& env, const RunConfig& cfg, SearchStep::What what,
                   const std::string& dir, const std::string& path, const std::string& reason,
                   const std::string& told);
void note_notice(RunSummary& summary, const std::string& notice);
// The upper-cased file-name part of path.
std::string upper_file_name(const std::string& path);

// Sends the failure notice "Unable to <failure> "<current_file_name>".  "
// and the request to notify_address, with the line why after them when one
// is given, finished with the result 1. A notice that cannot be written is
// a failure that ends the run, passed on.
Status send_failure_notice(Run& run, const char* failure, const char* request, const std::string& why = "");

}  // namespace vx
