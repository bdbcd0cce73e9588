// What a control-file statement handler is given, and the handlers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"

namespace vx {
struct Run;
class Stream;

// One statement line, split. `line` is the text that messages show: the line
// cut at its comment and without trailing white space. `args` holds the words
// after the keyword, at most the statement's largest number of words.
struct StatementLine {
  Run& run;
  const char* line;
  std::string keyword;  // the first word, upper-cased
  std::vector<std::string> args;
  int number;  // the statement number
  std::string where;  // "FILE:LINE: " in front of every error message
};

// The error stream, with the statement's "FILE:LINE: " written: every
// message about a statement begins there.
Console statement_error(StatementLine& s);

// A handler carries out one statement: 0, or -1 after printing its error.
using StatementHandler = int (*)(StatementLine&);

int do_arc(StatementLine& s);
int do_archiver(StatementLine& s);  // ARCHIVER ARC|ZIP
int do_names(StatementLine& s);     // NAMES UPPER|LOWER
int do_directory(StatementLine& s);
int do_file_name(StatementLine& s);
int do_as_written(StatementLine& s);
int do_baudrate(StatementLine& s);
int do_cleanup(StatementLine& s);
int do_make(StatementLine& s);
int do_merge(StatementLine& s);
int do_minphone(StatementLine& s);
int do_name(StatementLine& s);
int do_netadress(StatementLine& s);
int do_message_statement(StatementLine& s);  // NOTIFY, SEND, SUBMIT
int do_points(StatementLine& s);
int do_private(StatementLine& s);
int do_process(StatementLine& s);
int do_publish(StatementLine& s);
int do_threshold(StatementLine& s);
int do_unpublished(StatementLine& s);
int do_flags(StatementLine& s);
int do_logfile(StatementLine& s);
int do_hatch(StatementLine& s);    // HATCH LIST|DIFF <area>
int do_hatchto(StatementLine& s);  // HATCHTO <address> <password> [flavour]

// ASCII letters a-z turned to upper case.
std::string upper_case(std::string_view word);

}  // namespace vx
