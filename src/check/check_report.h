// What vorlix --check found in each file, and the three ways it is shown:
// for people (text), for editors (gcc: FILE:LINE:COLUMN: error: message)
// and for programs (one JSON document).
#pragma once

#include <string>
#include <vector>

#include "platform/stream.h"

#include "core/entry_state.h"

namespace vx {
class Stream;

// The statuses of a checked file, worse ones greater; their values are the
// exit statuses.
enum class CheckStatus : int {
  kClean = 0,
  kFaults = 1,     // entries would be refused
  kRejected = 2,   // the file would be rejected whole
  kNotRead = 254,  // the file could not be read or checked here
};

// The exit status (and the JSON "status") that a status is shown as.
constexpr int check_exit_code(CheckStatus status) { return static_cast<int>(status); }

// The status of a file read to its end, by the severity a run gives it.
constexpr CheckStatus check_status(Severity severity) {
  switch (severity) {
    case Severity::kNone: return CheckStatus::kClean;
    case Severity::kRefused: return CheckStatus::kFaults;
    case Severity::kRejected: return CheckStatus::kRejected;
  }
  return CheckStatus::kRejected;
}

struct CheckFault {
  long line = 0;              // 0: the fault is the file's, not a line's
  int column = 1;             // of the field at fault, 1-based
  int field = FIELD_LINE;
  bool warning = false;       // reported, nothing refused
  bool rejects_file = false;  // an error that rejects the whole file
  std::string message;
  std::string text;           // the line as read
};

struct CheckedFile {
  std::string name;    // as shown: the name given, "-", or UPLOAD(MEMBER)
  std::string upload;  // the name given
  std::string member;  // the file taken out of the upload (unpacked, rebuilt); "" for the upload
  CheckStatus status = CheckStatus::kClean;
  std::string reason;  // why the file is rejected or was not checked
  int expected_kind = -1;  // from the FILES table line that names the file
  int expected_number = 0;
  long lines = 0;
  long entries = 0;
  std::vector<CheckFault> faults;  // the first kCheckFaultsKept of the file's
  long faults_not_kept = 0;        // the errors beyond them: counted only
};

// The faults of one file that are kept and shown; those beyond are counted
// (a file of a million faulty lines is checked in bounded memory) and the
// count is shown: "FILE: 1398001 further errors are not shown".
inline constexpr std::size_t kCheckFaultsKept = 1000;

// The column of a field in an entry line as read, split as the checks split
// it (1 for FIELD_LINE).
int field_column(const std::string& line, int field);

// The name of a field in the JSON output ("keyword" ... "flags", "line").
const char* field_name(int field);

// One file, for people: "FILE:LINE: message" with the line after it; a
// file-wide warning as "FILE: warning -- message"; a rejection as
// "FILE: the whole file would be rejected -- reason".
void print_text(Console out, Console err, const CheckedFile& file);
// One file, for editors: "FILE:LINE:COLUMN: error: message", warnings with
// "warning:", the verdict on a file as "FILE:1:1: error: ...".
void print_gcc(Console out, const CheckedFile& file);
// Every file, as one JSON document, written as each file is done: the
// opening, each file (first: the first of the document), the closing.
void print_json_begin(Console out);
void print_json_file(Console out, const CheckedFile& file, bool first);
void print_json_end(Console out, bool any_file, CheckStatus status);

}  // namespace vx
