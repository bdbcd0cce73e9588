/*
 * Turns the words that follow --check into a CheckOptions. The parser walks the arguments once,
 * finds each option in a table and hands its value to that option's handler, which stores it and
 * tells whether it is acceptable. The first refusal ends the parse with earlier values already
 * stored, so the struct is only meaningful after a true return. A repeated option replaces its
 * former value, except --set, whose statements add up in order.
 */
#include "check/check_options.h"

#include <string_view>

#include "config/statement_context.h"
#include "config/statement_tables.h"
#include "core/keywords.h"
#include "nodelist/entry_kind.h"
#include "platform/stream.h"

namespace vx {

namespace {

// Carries out an option with its value; false (after printing why, when
// there is more to say than the usage) when the value is not one.
using OptionHandler = bool (*)(CheckOptions& options, const std::string& value, Console err);

struct CheckOption {
  const char* name;
  OptionHandler handler;
};

// The level a --kind word names, or -1.
int level_of(const std::string& word) {
  // Case is levelled first, so "Hub" and "hub" name the same level; the range test below drops
  // list keywords that are not levels from zone to node.
  const std::string upper = upper_case(word);
  if (upper == "HOST") return ENTRY_HOST;
  const int level = lookup_keyword(upper, list_kind_keywords);
  return level >= ENTRY_ZONE && level <= ENTRY_NODE ? level : -1;
}

bool take_config(CheckOptions& options, const std::string& value, Console) {
  options.config = value;
  return !value.empty();
}

bool take_set(CheckOptions& options, const std::string& value, Console) {
  options.statements.push_back(value);
  return true;
}

bool take_kind(CheckOptions& options, const std::string& value, Console err) {
  options.level = level_of(value);
  if (options.level >= 0) return true;
  err.printf("--kind: \"%s\" is none of zone, region, net, hub, node\n", value.c_str());
  return false;
}

bool take_base(CheckOptions& options, const std::string& value, Console) {
  options.base = value;
  return !value.empty();
}

bool take_format(CheckOptions& options, const std::string& value, Console err) {
  struct Format {
    const char* word;
    CheckFormat format;
  };
  static constexpr Format kFormats[] = {
      {"text", CheckFormat::Text}, {"gcc", CheckFormat::Gcc}, {"json", CheckFormat::Json}};
  for (const Format& f : kFormats) {
    if (value == f.word) {
      options.format = f.format;
      return true;
    }
  }
  err.printf("--format: \"%s\" is none of text, gcc, json\n", value.c_str());
  return false;
}

bool take_name(CheckOptions& options, const std::string& value, Console) {
  // An empty name is refused because an empty stdin_name already means that --name was not given.
  options.stdin_name = value;
  return !value.empty();
}

// Every option takes a value, given as "--name value" or "--name=value".
constexpr CheckOption kCheckOptions[] = {
    {"--config", take_config}, {"--set", take_set},       {"--kind", take_kind},
    {"--base", take_base},     {"--format", take_format}, {"--name", take_name},
};

}  // namespace

bool parse_check_options(const std::vector<std::string>& args, CheckOptions& options, Console err) {
  bool files_only = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only a leading double dash makes an option: "-x" is taken as a file name.
    if (files_only || arg == "-" || arg.size() < 2 || arg[0] != '-' || arg[1] != '-') {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {  // what follows is files, whatever it looks like
      files_only = true;
      continue;
    }
    const std::size_t eq = arg.find('=');
    // The first '=' splits, so "--set=A=B" gives the value "A=B"; without one, eq is npos and
    // substr keeps the whole argument.
    const std::string_view name = std::string_view(arg).substr(0, eq);
    const CheckOption* option = nullptr;
    for (const CheckOption& o : kCheckOptions) {
      if (name == o.name) option = &o;
    }
    if (option == nullptr) {
      err.printf("Unknown option \"%s\"\n", arg.c_str());
      return false;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is consumed whatever it looks like: "--base --kind" makes "--kind" the
      // base.
      value = args[++i];
    } else {
      return false;
    }
    if (!option->handler(options, value, err)) return false;
  }
  return !options.files.empty();
}

}  // namespace vx
