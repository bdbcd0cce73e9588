#include "config/control_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/config_checks.h"
#include "config/statement_context.h"
#include "config/statement_tables.h"
#include "config/statement_words.h"
#include "core/text_numbers.h"
#include "platform/stream.h"
#include "core/fatal.h"
#include "core/keywords.h"
#include "core/run_context.h"
#include "core/text_lines.h"
#include "config/control_reader.h"

namespace vx {

namespace {

// Whether a statement's argument is a path, which may be quoted.
bool takes_path(const StatementRule& rule) {
  return rule.handler == do_directory || rule.handler == do_file_name || rule.handler == do_as_written ||
         rule.handler == do_logfile;
}

// Cuts the comment and the line end off and trims trailing white space.
void clean_line(char* line) {
  if (char* semicolon = std::strchr(line, ';')) *semicolon = '\0';
  if (char* newline = std::strchr(line, '\n')) *newline = '\0';
  trim_trailing(line);
}

}  // namespace

std::string upper_case(std::string_view word) {
  std::string out(word);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

Console statement_error(StatementLine& s) {
  Console err = s.run.err();
  err.puts(s.where);
  return err;
}

int carry_out_statement(Run& run, char* line, std::string_view where) {
  clean_line(line);
  StatementWords split = split_statement_words(line, false);
  if (split.words.empty()) return 0;

  Console err = run.err();
  std::string keyword = upper_case(split.words[0]);
  const StatementRule* rule = statement_rule_of(keyword);
  if (rule == nullptr) {
    err.puts(where);
    err.printf("%s\n  -- Unknown keyword -- \"%s\"\n", line, keyword.c_str());
    return STATEMENT_UNKNOWN;
  }
  const int number = rule->number;
  // Taken, but not as written: the coordinator may have meant another word.
  if (!taken_as_written(keyword, rule->keyword)) {
    err.puts(where);
    err.printf("%s\n -- %s taken as %s\n", line, keyword.c_str(), rule->keyword);
  }
  if (takes_path(*rule)) {
    split = split_statement_words(line, true);
    if (split.unclosed_quote) {
      err.puts(where);
      err.printf("%s\n -- No closing quote\n", line);
      return -1;
    }
  }
  std::vector<std::string>& words = split.words;

  std::size_t after = words.size() - 1;
  std::size_t most = static_cast<std::size_t>(rule->most_words);
  if (after < static_cast<std::size_t>(rule->least_words)) {
    err.puts(where);
    err.printf("%s\n -- Too few parameters\n", line);
    return -1;
  }
  if (after > most) {
    err.puts(where);
    err.printf("%s\n -- Too many parameters\n", line);
    return -1;
  }

  if (rule->handler == nullptr) return number;  // DATA or FILES: the statements end here
  StatementLine statement{run, line, std::move(keyword),
                          std::vector<std::string>(words.begin() + 1, words.end()), number,
                          std::string(where)};
  return rule->handler(statement) != 0 ? -1 : 0;
}

std::string control_line_place(const Run& run, long line) {
  // Statements that come from no file have no place to name.
  if (run.st.control_label.empty()) return {};
  return run.st.control_label + ":" + std::to_string(line) + ": ";
}

int read_control_file(Run& run, ControlReader& control) {
  int r = 0;
  std::string text;
  bool too_long = false;
  while (control.next_line(text, kControlLineMax, too_long)) {
    const std::string where = control_line_place(run, control.line_number());
    if (too_long) {
      // Whatever the line holds, none of it is taken: a comment cut into
      // pieces could otherwise turn into a statement.
      run.err().printf("%s%.60s...\n -- Line longer than %zu characters\n", where.c_str(), text.c_str(),
                       kControlLineMax);
      r = -1;
      continue;
    }
    const int done = carry_out_statement(run, text.data(), where);
    if (done == STATEMENT_UNKNOWN) {
      r = -1;
      break;
    }
    if (done == -1) {
      r = -1;
    } else if (done > 0) {
      r |= done;
      break;
    }
  }

  if (control.stream().error())
    fatal_abort(ExitStatus::kFileFault, 1, "Read error on \"%s\" -- %s", run.st.shown_file().c_str(),
                control.stream().error_text().c_str());
  r = check_configuration(run, r);
  if (r == -1) fatal_abort(ExitStatus::kUsage, 1, "Errors in configuration file");
  return r;
}

void read_control_rest(RunState& st, ControlReader& control, int control_end) {
  st.own_data.clear();
  st.table_lines.clear();
  // A read error is not the end of the file: the data or the table would be
  // taken cut short.
  Stream& in = control.stream();
  bool table = control_end == CONTROL_END_FILES;
  if (control_end == CONTROL_END_DATA) {
    OwnData data;
    table = read_own_data_once(control, data);
    if (in.error())
      fatal_abort(ExitStatus::kFileFault, 1, "Read error on \"%s\" -- %s", st.shown_file().c_str(), in.error_text().c_str());
    st.own_data = std::move(data.text);
    st.own_data_line = data.first_line;
    st.own_data_in_file = data.in_file;
    st.own_data_start = data.start;
    st.own_data_end = data.end;
    st.own_data_end_guessed = data.end_guessed;
    st.own_data_end_line = data.end_line;
  }
  if (table) st.table_lines = read_table_lines(control);
  if (in.error()) fatal_abort(ExitStatus::kFileFault, 1, "Read error on the control file -- %s", in.error_text().c_str());
}

}  // namespace vx
