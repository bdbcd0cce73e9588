// The frame of the published list: header line, inserted texts, CRC,
// end-of-file byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx {
struct Run;
class Stream;

// CRC-16, polynomial 0x1021, augmented form (equals CRC-16/XMODEM once two
// zero bytes have been fed).
std::uint16_t crc16_step(unsigned char byte, std::uint16_t crc);
std::uint16_t crc16_text(const char* text, std::uint16_t crc);
std::uint16_t crc16_bytes(const char* data, std::size_t len, std::uint16_t crc);

// Copies one inserted text from master_dir into the list as comment lines.
// name null: nothing. Returns the number of lines copied.
int insert_text_file(Run& run, Stream& out, const std::string* name, const char* year_text,
                     std::uint16_t& crc);

// Fills header_text from the list's name, the publication date and the day
// number of this issue (compute_day_numbers must have run).
void build_header_text(Run& run);

// Writes header_text and the provisional CRC (list_crc) with CR LF.
void write_list_header(Run& run);

// Epilog, two zero bytes into the CRC, end-of-file byte, header rewritten with
// the final CRC, file cut at the end-of-file byte and closed.
void close_list(Run& run);

}  // namespace vx
