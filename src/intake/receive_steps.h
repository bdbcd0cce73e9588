// The steps of receiving an update that turn what a receiving directory holds
// into a full segment file, shared by the files of intake/ that make them up.
#pragma once

#include <string>

namespace vx {
class ArchiveFormat;
struct Run;

// Makes current_file_name the upper-cased file-name part of path.
void set_current_file_name(Run& run, const std::string& path);

// Unpacks the archive at archive_path into dir by its format and deletes
// it; it must hold files base.* and nothing else. An archive that is not
// unpacked (it holds another member, is damaged, over the limits, ...) is
// set aside (intake/unusable_upload.h) and the submitter told why; when this
// host is to blame, the run ends with 254 and the archive stays where it is.
void unpack_received_archive(Run& run, const ArchiveFormat& format, const std::string& dir,
                             const std::string& archive_path, const std::string& base);

// Rebuilds base.N0 in dir from the difference file at diff_path against the
// kept issues N0, N1, N2 of base and deletes the difference file once the
// result is in place. When no issue gives a verified result, the submitter
// is told and the difference file is set aside. True when it worked.
bool apply_received_difference(Run& run, const std::string& dir, const std::string& diff_path,
                               const std::string& base);

// For the run's record: the upload at path, in the receiving directory dir,
// was received as what (an archive unpacked, a difference file applied);
// or could not be used (what: SearchStep::NOT_UNPACKED or NOT_APPLIED) for
// reason, told whole as told; or intake said a notice of a file it passed
// over.
void note_received_via(Run& run, const std::string& what);
void note_unusable(Run& run, int what, const std::string& dir, const std::string& path,
                   const std::string& reason, const std::string& told);
void note_notice(Run& run, const std::string& notice);
// The upper-cased file-name part of path.
std::string upper_file_name(const std::string& path);

// Sends the failure notice "Unable to <failure> "<current_file_name>".  "
// and the request to notify_address, with the line why after them when one
// is given, finished with the result 1.
void send_failure_notice(Run& run, const char* failure, const char* request, const std::string& why = "");

}  // namespace vx
