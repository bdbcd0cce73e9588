/*
 * Turns the program's arguments into settings in RunConfig, in one pass from left to right. Short
 * and long switches are looked up in separate tables, but both yield the same letters, which
 * apply_switch carries out. An argument that is no switch becomes the control file name. Each
 * switch acts as soon as it is read, so of two that set the same field the later one wins.
 */
#include "run/command_line.h"

#include <cctype>
#include <string_view>

#include "core/keywords.h"

namespace vx {

// The last column is the letter handed to apply_switch. No row before the closing one may use 0,
// which parse_command_line takes as "not found".
const KeywordEntry switch_keywords[] = {
    {"MERGE", 1, 'M'},
    {"NAME", 1, 'N'},
    {"PROCESS", 1, 'P'},
    {"TEST", 1, 'T'},
    {"ZONE", 1, 'Z'},
    {nullptr, 0, 0},
};

// These names are matched whole and as written, so "--Merge" is unknown, while the word of
// "/Merge" is put in capitals before its lookup.
const LongSwitch long_switches[] = {
    {"merge", 'M', SwitchValue::Optional},
    {"netname", 'N', SwitchValue::Required},
    {"process", 'P', SwitchValue::None},
    {"test", 'T', SwitchValue::None},
    {"zone", 'Z', SwitchValue::None},
    {nullptr, 0, SwitchValue::None},
};

namespace {

std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "/" or "-", then a word of letters, then nothing or "=" and a value.
bool looks_like_short_switch(std::string_view arg) {
  // "/home/x" fails this test because its letters stop at the second slash, and so it becomes the
  // control file name; "/home" passes and is looked up as a switch.
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return false;
  std::size_t i = 1;
  while (i < arg.size() && is_letter(arg[i])) ++i;
  return i > 1 && (i == arg.size() || arg[i] == '=');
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
      cfg.process_mode = ProcessMode::Forced;
      break;
    case 'T':
      cfg.process_mode = ProcessMode::Checking;
      cfg.test_switch = 1;
      break;
    case 'Z':
      cfg.kind_names[2] = cfg.kind_names[1];
      break;
    default:
      break;
  }
}

// Short switches carry no SwitchValue, so this has to agree with long_switches: a letter that may
// take a value there belongs here too.
bool takes_value(int which) { return which == 'M' || which == 'N'; }

std::string quoted_arg(std::string_view arg) { return "\"" + std::string(arg) + "\""; }

// Splits "NAME=VALUE" into its name and value; true when there was an "=".
bool split_switch_value(std::string_view& name, std::string_view& value) {
  const std::size_t eq = name.find('=');
  if (eq == std::string_view::npos) return false;
  // value is cut first, because the next line shortens name and loses the rest. Only the first "="
  // splits: "M=A=B" gives "M" and "A=B".
  value = name.substr(eq + 1);
  name = name.substr(0, eq);
  return true;
}

}  // namespace

bool parse_command_line(RunConfig& cfg, const std::vector<std::string>& args, std::string& error) {
  bool switches_end = false;
  bool file_given = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!switches_end && arg == "--") {
      switches_end = true;
      continue;
    }
    if (!switches_end && arg.size() > 2 && arg.substr(0, 2) == "--") {
      std::string_view name = arg.substr(2);
      std::string_view value;
      const bool has_value = split_switch_value(name, value);
      const LongSwitch* rule = long_switches;
      while (rule->name != nullptr && name != rule->name) ++rule;
      if (rule->name == nullptr) {
        error = "unknown switch " + quoted_arg(arg);
        return false;
      }
      if (rule->takes == SwitchValue::None && has_value) {
        error = "switch " + quoted_arg(arg) + " takes no value";
        return false;
      }
      if (rule->takes == SwitchValue::Required && !has_value) {
        if (i + 1 >= args.size()) {
          error = "switch " + quoted_arg(arg) + " needs a value";
          return false;
        }
        // The next argument is taken whatever it looks like, even "--", and the increment keeps
        // the loop from reading it again as a switch or a file.
        value = args[++i];
      }
      apply_switch(cfg, rule->value, value);
      continue;
    }
    if (!switches_end && looks_like_short_switch(arg)) {
      std::string_view word = arg.substr(1);
      std::string_view value;
      const bool has_value = split_switch_value(word, value);
      const int which = lookup_keyword(upper(word), switch_keywords);
      if (which == 0) {
        error = "unknown switch " + quoted_arg(arg);
        return false;
      }
      if (has_value && !takes_value(which)) {
        error = "switch " + quoted_arg(arg) + " takes no value";
        return false;
      }
      apply_switch(cfg, which, value);
      continue;
    }
    // The flag, not the name in cfg, tells whether a file was given, so a name that cfg held
    // beforehand is replaced without an error.
    if (file_given) {
      error = "a second control file " + quoted_arg(arg) + " (the first is " + quoted_arg(cfg.control_file_name) + ")";
      return false;
    }
    cfg.control_file_name = std::string(arg);
    file_given = true;
  }
  return true;
}

}  // namespace vx
