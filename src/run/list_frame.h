// The frame of the published list: header line, inserted texts, CRC,
// end-of-file byte.
#pragma once

#include <cstdint>
#include <string>

#include "core/crc16.h"

namespace vx {
struct Run;
struct RunConfig;
struct RunState;
class Stream;

// Copies one inserted text from master_dir into the list as comment lines.
// name null: nothing. Returns the number of lines copied.
int insert_text_file(Run& run, Stream& out, const std::string* name, const char* year_text,
                     std::uint16_t& crc);

// Fills header_text from the list's name, the publication date and the day
// number of this issue (compute_day_numbers must have run).
void build_header_text(Run& run);
// The words of the header line that name the list and its issue ("Region 24
// Nodelist for Friday, March 17, 2000 -- Day number 077").
std::string issue_title(const RunConfig& cfg, const RunState& st);

// Writes header_text and the provisional CRC (list_crc) with CR LF.
void write_list_header(Run& run);

// Epilog, two zero bytes into the CRC, end-of-file byte, header rewritten with
// the final CRC, file cut at the end-of-file byte and closed.
void close_list(Run& run);

}  // namespace vx
