// The bodies of the libFuzzer targets, shared with the test that replays
// their corpora: each takes one input and returns an empty text when every
// property it checks holds, else the property that broke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::fuzz {

// A submitted segment checked whole (first byte: list level, number and
// switches; the rest: the file's bytes).
std::string check_segment_input(const std::uint8_t* data, std::size_t size);

// The flags field against a plain reference of the flags check.
std::string check_flags_input(const std::uint8_t* data, std::size_t size);

// A control file: statements, own data and the FILES table.
std::string check_control_input(const std::uint8_t* data, std::size_t size);

// An ARC archive read member by member (first bytes: the member looked for).
std::string check_arc_input(const std::uint8_t* data, std::size_t size);

}  // namespace vx::fuzz
