#include "run/command_line.h"

#include <cctype>
#include <string_view>

#include "core/fatal.h"
#include "core/keywords.h"
#include "core/run_context.h"
#include "run/usage.h"

namespace vx {

const KeywordEntry switch_keywords[] = {
    {"MERGE", 1, 'M'},
    {"NAME", 1, 'N'},
    {"PROCESS", 1, 'P'},
    {"TEST", 1, 'T'},
    {"ZONE", 1, 'Z'},
    {nullptr, 0, 0},
};

namespace {

std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void apply_switch(RunConfig& cfg, int which, std::string_view value) {
  switch (which) {
    case 'M':
      cfg.merge_list = value.empty() ? std::string("NODELIST") : upper(value);
      break;
    case 'N':
      if (!value.empty()) {
        cfg.name_switch_given = true;
        cfg.name_switch_value = std::string(value);
      }
      break;
    case 'P':
      cfg.process_mode = 3;
      break;
    case 'T':
      cfg.process_mode = 0;
      cfg.test_switch = 1;
      break;
    case 'Z':
      cfg.kind_names[2] = cfg.kind_names[1];
      break;
    default:
      fatal_abort(255, 1, "%s", kUsageAbort);
  }
}

}  // namespace

void parse_command_line(RunConfig& cfg, const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) {
      cfg.control_file_name = std::string(arg);
      continue;
    }
    std::string_view word = arg.substr(1);
    std::string_view value;
    if (std::size_t eq = word.find('='); eq != std::string_view::npos) {
      value = word.substr(eq + 1);
      word = word.substr(0, eq);
    }
    apply_switch(cfg, lookup_keyword(upper(word), switch_keywords), value);
  }
}

}  // namespace vx
