// The options of vorlix --check, read from a table of their own.
#pragma once

#include <string>
#include <vector>

#include "platform/stream.h"

namespace vx {
class Stream;

enum class CheckFormat { Text, Gcc, Json };

struct CheckOptions {
  std::string config;                   // --config: the control file whose policies apply
  std::vector<std::string> statements;  // --set, in order, after the control file's
  int level = -1;                       // --kind; -1: the FILES table or the first statement
  std::string base;                     // --base: the issue a difference file applies to
  CheckFormat format = CheckFormat::Text;
  std::string stdin_name;               // --name: the name of what "-" reads
  std::vector<std::string> files;       // "-" is standard input
};

inline constexpr const char* kCheckUsage =
    "Usage: vorlix --check [--config FILE] [--set 'STATEMENT ...']... [--kind zone|region|net|hub|node]\n"
    "                      [--base FILE] [--format text|gcc|json] [--name NAME] FILE... | -\n";

// Reads the arguments that follow --check. False on a usage error: the
// reason, if there is one more to say than the usage, is printed to err.
bool parse_check_options(const std::vector<std::string>& args, CheckOptions& options, Console err);

}  // namespace vx
