// The TIC file that goes with a file hatched into a file echo: what the
// file-echo hub's TIC processor reads to file it into the area and pass it
// on to the area's links.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "core/run_config.h"
#include "platform/env.h"

namespace vx {

struct TicFile {
  std::string area;
  NetAddress own;       // Origin, From, the first Path and Seenby
  NetAddress hub;       // To, the second Seenby
  std::string file;     // the name the file is sent under
  std::string desc;
  long long size = 0;
  std::uint32_t crc = 0;  // CRC-32 of the file's bytes
  std::string created;  // the program and its version
  std::time_t when = 0;  // the time of the Path line
  LocalTime when_utc;    // the same in UTC
  std::string password;
};

// The TIC's text: one keyword line each (CR LF) for Area, Origin, From, To,
// File, Replaces, Desc, Size, Crc (eight upper-case hex digits), Created,
// Path (address, Unix seconds, the UTC date in words, "UTC"), Seenby (own
// address, then the hub) and Pw.
std::string tic_text(const TicFile& tic);

// The file name that the next issue's file replaces: name with each digit
// of its extension (the day number) a "?".
std::string replaces_pattern(std::string_view name);

// The UTC time t as a C library's asctime writes it, without the line feed:
// "Thu Mar 16 12:00:00 2000".
std::string utc_date_words(const LocalTime& t);

// The value of a TIC's keyword line (the first one; the keyword's letter
// case ignored), without its line end; empty when there is none.
std::string tic_field(std::string_view text, std::string_view keyword);

// A name that can stand in a TIC's File line and be filed by the hub: no
// directory or drive part (no "/", "\" or ":"), no blank or control
// character.
bool fits_tic_file_name(std::string_view name);

}  // namespace vx
