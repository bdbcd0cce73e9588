// One line of the submission table that follows the FILES statement:
// list type, number, file name and an optional notify address.
//
// The reading is pure: it reports which failure a faulty line calls for
// instead of ending the run, so that the walk (and the fuzzer) can use it.
#pragma once

#include <string>
#include <string_view>

#include "core/run_config.h"

namespace vx {

// Field widths of the scan "%7s %d %12s %17s".
inline constexpr std::size_t kTableTypeWidth = 7;
inline constexpr std::size_t kTableNameWidth = 12;
inline constexpr std::size_t kTableAddressWidth = 17;

// The list-type words, looked up with lookup_keyword after upper-casing.
extern const KeywordEntry list_type_keywords[];

enum class TableLineError {
  kOk,
  kTooFew,      // fewer than three fields
  kBadType,     // type unknown or not below make_kind
  kBadAddress,  // notify address text not parsable
  kBadNumber,   // negative number, or one beyond the range of int
};

// What the scan "%7s %d %12s %17s" read from a line. fields counts the
// conversions as sscanf would (-1 when the line holds nothing but white
// space). The number saturates at INT_MIN / INT_MAX instead of overflowing;
// number_overflow tells that it did.
struct TableFields {
  int fields = 0;
  std::string type_word;
  int number = 0;
  bool number_overflow = false;
  std::string number_text;  // the number as written, sign included
  std::string file_name;
  std::string address_text;
};

TableFields scan_table_fields(std::string_view line);

struct TableLine {
  std::string text;         // the line after the cut at ';' and trimming
  TableFields scan;
  int kind = -1;            // list-type value, -1 when the word matches nothing
  NetAddress address;       // the parsed notify address (fields == 4)
  TableLineError error = TableLineError::kOk;
  std::string message;      // the text of the failure that ends the run when error is set
};

// Cuts raw at the first NUL (the end of the C text), then at its first ';',
// and removes trailing white space into out.text. Returns false for a line
// that is empty then (it is skipped). Otherwise scans and checks it against
// make_kind in the order of the fatal messages and fills out.
bool read_table_line(std::string_view raw, int make_kind, TableLine& out);

}  // namespace vx
