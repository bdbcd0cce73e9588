// Lines of a source file as they are split and checked: the line sizes, the
// fields of a split line, and the fault a check returns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/severity.h"

namespace vx {

// Source lines are read whole: at most kLineReadSize - 1 (1,024) characters
// before the line feed; a longer line is refused whole. The line buffer has
// room behind a line of full length for its line feed, a CR LF and the
// terminating NUL (and some slack), so nothing appended to it can overrun it.
inline constexpr int kLineReadSize = 1025;
inline constexpr int kLineBufferSize = kLineReadSize + 8;
// A faulty line is echoed (on the console, in the list and in messages) with
// at most this many characters, followed by "..." when it was cut.
inline constexpr std::size_t kEchoLength = 200;

// The eight fields of a split line, each a view of its text: in the line the
// caller split (which it owns and keeps while the fields are used) or of a
// constant text. The texts of a split line are also ended by a NUL there.
// keyword has no text (a null data()) until a line has been split.
struct EntryFields {
  std::string_view keyword;
  std::string_view number;
  std::string_view system_name;
  std::string_view location;
  std::string_view operator_name;
  std::string_view phone;
  std::string_view baud_rate;
  std::string_view flags;
};

// The field of an entry line that a fault lies in, by its place in the line
// (keyword 0 to flags 7); FIELD_LINE: the line as a whole, or the file when
// no line is at fault.
enum FaultField : int {
  FIELD_LINE = -1,
  FIELD_KEYWORD = 0,
  FIELD_NUMBER = 1,
  FIELD_SYSTEM_NAME = 2,
  FIELD_LOCATION = 3,
  FIELD_OPERATOR_NAME = 4,
  FIELD_PHONE = 5,
  FIELD_BAUD_RATE = 6,
  FIELD_FLAGS = 7,
};

// The fields' names, by FaultField (keyword to flags), as programs read them.
inline constexpr const char* kEntryFieldNames[] = {"keyword", "number", "system_name", "location",
                                                   "operator_name", "phone", "baud_rate", "flags"};

// What a check of a line found: no fault (or a warning), a refused line, or
// a rejected file; the field at fault and the message for the submitter,
// one line without line end.
struct EntryFault {
  Severity severity = Severity::kNone;
  int field = FIELD_LINE;
  std::string text;
  // Memory ran out while its text was made: a failure that ends the run (see
  // fault_failure), which the processing of the file returns.
  bool no_memory = false;
  explicit operator bool() const { return severity != Severity::kNone; }
};

// Told of every fault that the source-file processing finds: how a checker
// shows them (a run leaves it unset). line_number is the number of the line
// in its file (0: the fault is the file's, not a line's), line its text as
// read; the fault's severity is the one it has for the file.
class FaultSink {
 public:
  virtual ~FaultSink() = default;
  virtual void fault(long line_number, const std::string& line, const EntryFault& fault) = 0;
};

}  // namespace vx
