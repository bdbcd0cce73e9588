// What a control-file statement handler is given, and the handlers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"

namespace vx {
class Env;
struct RunConfig;
struct RunState;
class Stream;

// What the statements act on: the settings they store, the run state that
// LOGFILE and the messages' places ("FILE:LINE: ") use, and the host.
struct StatementContext {
  Env& env;
  RunConfig& cfg;
  RunState& st;
};

// One statement line, split, with what it acts on. `line` is the text that
// messages show: the line cut at its comment and without trailing white
// space. `args` holds the words after the keyword, at most the statement's
// largest number of words.
struct StatementLine : StatementContext {
  const char* line;
  std::string keyword;  // the first word, upper-cased
  std::vector<std::string> args;
  int number;  // the statement number
  std::string where;  // "FILE:LINE: " in front of every error message
};

// The error stream, with the statement's "FILE:LINE: " written: every
// message about a statement begins there.
Console statement_error(StatementLine& s);

// A handler carries out one statement: true, or false after printing its
// error.
using StatementHandler = bool (*)(StatementLine&);

bool do_arc(StatementLine& s);
bool do_archiver(StatementLine& s);  // ARCHIVER ARC|ZIP
bool do_names(StatementLine& s);     // NAMES UPPER|LOWER
bool do_directory(StatementLine& s);
bool do_file_name(StatementLine& s);
bool do_as_written(StatementLine& s);
bool do_baudrate(StatementLine& s);
bool do_cleanup(StatementLine& s);
bool do_make(StatementLine& s);
bool do_merge(StatementLine& s);
bool do_minphone(StatementLine& s);
bool do_name(StatementLine& s);
bool do_netadress(StatementLine& s);
bool do_message_statement(StatementLine& s);  // NOTIFY, SEND, SUBMIT
bool do_points(StatementLine& s);
bool do_private(StatementLine& s);
bool do_process(StatementLine& s);
bool do_publish(StatementLine& s);
bool do_threshold(StatementLine& s);
bool do_unpublished(StatementLine& s);
bool do_flags(StatementLine& s);
bool do_logfile(StatementLine& s);
bool do_hatch(StatementLine& s);    // HATCH LIST|DIFF <area>
bool do_hatchto(StatementLine& s);  // HATCHTO <address> <password> [flavour]

// ASCII letters a-z turned to upper case.
std::string upper_case(std::string_view word);

}  // namespace vx
