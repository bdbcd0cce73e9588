// Processing one source file into the list, the merge output and messages.
#pragma once

#include <cstdint>

namespace vx {
struct Run;
class Stream;

// Returns the file's severity: 0 clean, 1 accepted with errors, 2 rejected.
// input is closed on return, unless the control file's data stream stopped
// at a FILES line (control_end then becomes CONTROL_END_FILES). With
// needs_entry (a submitted segment), a file without a single entry line
// (empty, comments only, unreadable bytes) is rejected like any faulty one.
int process_source(Run& run, int level, int own_number, Stream& input, Stream* list,
                   Stream* comments, Stream* merge, Stream* message, std::uint16_t& crc,
                   int& control_end, bool needs_entry = false);

// A line of the DATA stream that ends it: its first field begins with
// FILES, in any letter case (source-file processing stops there).
bool ends_data_stream(const char* line);

int report_error(Run& run, int severity, int so_far, Stream* list, Stream* message,
                 std::uint16_t& crc);
// Returns true when the writes succeeded.
bool write_error(Run& run, Stream& stream, const char* prefix, const char* name_prefix,
                 const char* line_end, std::uint16_t* crc);
bool write_entry(Run& run, Stream& stream, const char* prefix, const char* line_end,
                 std::uint16_t* crc);

}  // namespace vx
