#pragma once

#include <string>
#include <vector>

#include "core/run_config.h"

namespace vx {

// The switch table (MERGE, NAME, PROCESS, TEST, ZONE): the words after a
// single "/" or "-", with the abbreviation rule of every keyword table.
extern const KeywordEntry switch_keywords[];

// What a switch takes after "=".
enum class SwitchValue { None, Optional, Required };

// The long forms of the switches ("--process"), each standing for the switch
// of the value in switch_keywords. Closed by a row without a name.
struct LongSwitch {
  const char* name;  // without the leading "--"
  int value;
  SwitchValue takes;
};
extern const LongSwitch long_switches[];

// args[0] is the program name; the rest are switches and the control-file
// name. An argument is a switch when it is "/" or "-" and a word of letters
// (with "=value" for /M and /N), or "--" and a long form; "--" alone ends
// the switches; any other argument is the control file. Returns false at the
// first argument that cannot be taken, with the reason naming it in error
// (the switches before it have taken effect).
bool parse_command_line(RunConfig& cfg, const std::vector<std::string>& args, std::string& error);

}  // namespace vx
