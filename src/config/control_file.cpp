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
#include "core/run_config.h"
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
  // The first semicolon ends the statement wherever it stands, so no parameter can hold one.
  // Trimming comes last because cutting a comment leaves the blanks in front of it.
  if (char* semicolon = std::strchr(line, ';')) *semicolon = '\0';
  if (char* newline = std::strchr(line, '\n')) *newline = '\0';
  trim_trailing(line);
}

}  // namespace

std::string upper_case(std::string_view word) {
  std::string out(word);
  // Only the ASCII letters a to z change, whatever the locale; other bytes pass as they are.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

Console statement_error(StatementLine& s) {
  Console err(s.env.err());
  err.puts(s.where);
  return err;
}

StatementOutcome carry_out_statement(const StatementContext& ctx, char* line, std::string_view where) {
  clean_line(line);
  StatementWords split = split_statement_words(line, false);
  if (split.words.empty()) return StatementOutcome::kCarriedOut;

  Console err(ctx.env.err());
  std::string keyword = upper_case(split.words[0]);
  const StatementRule* rule = statement_rule_of(keyword);
  if (rule == nullptr) {
    err.puts(where);
    err.printf("%s\n  -- Unknown keyword -- \"%s\"\n", line, keyword.c_str());
    return StatementOutcome::kUnknown;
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
      return StatementOutcome::kFaulty;
    }
  }
  std::vector<std::string>& words = split.words;

  std::size_t after = words.size() - 1;
  std::size_t most = static_cast<std::size_t>(rule->most_words);
  if (after < static_cast<std::size_t>(rule->least_words)) {
    err.puts(where);
    err.printf("%s\n -- Too few parameters\n", line);
    return StatementOutcome::kFaulty;
  }
  if (after > most) {
    err.puts(where);
    err.printf("%s\n -- Too many parameters\n", line);
    return StatementOutcome::kFaulty;
  }

  // DATA or FILES: the statements end here.
  if (rule->handler == nullptr) return number == STMT_DATA ? StatementOutcome::kData : StatementOutcome::kFiles;
  StatementLine statement{ctx, line, std::move(keyword), std::vector<std::string>(words.begin() + 1, words.end()),
                          number, std::string(where)};
  return rule->handler(statement) ? StatementOutcome::kCarriedOut : StatementOutcome::kFaulty;
}

std::string control_line_place(const RunState& st, long line) {
  // Statements that come from no file have no place to name.
  if (st.control_label.empty()) return {};
  return st.control_label + ":" + std::to_string(line) + ": ";
}

Result<ControlEnd> read_control_file(const StatementContext& ctx, ControlReader& control) {
  bool faulty = false;
  ControlEnd end = ControlEnd::kEof;
  std::string text;
  bool too_long = false;
  while (control.next_line(text, kControlLineMax, too_long)) {
    const std::string where = control_line_place(ctx.st, control.line_number());
    if (too_long) {
      // Whatever the line holds, none of it is taken: a comment cut into
      // pieces could otherwise turn into a statement.
      Console(ctx.env.err()).printf("%s%.60s...\n -- Line longer than %zu characters\n", where.c_str(),
                                    text.c_str(), kControlLineMax);
      faulty = true;
      continue;
    }
    const StatementOutcome done = carry_out_statement(ctx, text.data(), where);
    if (done == StatementOutcome::kUnknown) {
      faulty = true;
      break;
    }
    if (done == StatementOutcome::kFaulty) {
      faulty = true;
    } else if (done != StatementOutcome::kCarriedOut) {
      end = done == StatementOutcome::kData ? ControlEnd::kData : ControlEnd::kFiles;
      break;
    }
  }

  if (control.stream().error())
    return fault(ExitStatus::kFileFault, "Read error on \"%s\" -- %s", ctx.st.shown_file().c_str(),
                 control.stream().error_text().c_str());
  // The configuration checks are made only on statements without errors.
  if (faulty || !check_configuration(ctx.env, ctx.cfg, end))
    return fault(ExitStatus::kUsage, "Errors in configuration file");
  return end;
}

Status read_control_rest(RunState& st, ControlReader& control, ControlEnd control_end) {
  st.own_data.clear();
  st.table_lines.clear();
  // A read error is not the end of the file: the data or the table would be
  // taken cut short.
  Stream& in = control.stream();
  bool table = control_end == ControlEnd::kFiles;
  if (control_end == ControlEnd::kData) {
    OwnData data;
    table = read_own_data_once(control, data);
    if (in.error())
      return fault(ExitStatus::kFileFault, "Read error on \"%s\" -- %s", st.shown_file().c_str(), in.error_text().c_str());
    st.own_data = std::move(data.text);
    st.own_data_line = data.first_line;
    st.own_data_in_file = data.in_file;
    st.own_data_start = data.start;
    st.own_data_end = data.end;
    st.own_data_end_guessed = data.end_guessed;
    st.own_data_end_line = data.end_line;
  }
  if (table) st.table_lines = read_table_lines(control);
  if (in.error()) return fault(ExitStatus::kFileFault, "Read error on the control file -- %s", in.error_text().c_str());
  return Status();
}

}  // namespace vx
