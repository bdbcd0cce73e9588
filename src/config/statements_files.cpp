// Statements that name directories and files, and MAKE.
#include <string>

#include "core/run_config.h"
#include "config/statement_context.h"
#include "config/statement_tables.h"
#include "config/directory_setting.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "nodelist/field_checks.h"
#include "nodelist/source.h"
#include "core/keywords.h"
#include "core/run_context.h"

namespace vx {

namespace {

// Ties a statement number to the RunConfig string that its handler sets.
struct TextSetting {
  int number;
  std::string RunConfig::*field;
};

constexpr TextSetting kFileNameSettings[] = {
    {STMT_COPYRIGHT, &RunConfig::copyright_file}, {STMT_EPILOG, &RunConfig::epilog_file},
    {STMT_OUTDIFF, &RunConfig::outdiff_name},     {STMT_OUTFILE, &RunConfig::outfile_name},
    {STMT_PROLOG, &RunConfig::prolog_file},
};

constexpr TextSetting kAsWrittenSettings[] = {
    {STMT_BATCHFILE, &RunConfig::batch_file},
    {STMT_CALLEDBATCHFILE, &RunConfig::called_batch_file},
    {STMT_COMMENTS, &RunConfig::comments_file},
};

// Returns a pointer into cfg itself, so that the caller assigns straight to the setting, or null
// when the table has no row for the number. Taking the table by reference lets N follow its size.
template <std::size_t N>
std::string* setting_of(RunConfig& cfg, const TextSetting (&table)[N], int number) {
  for (const TextSetting& s : table)
    if (s.number == number) return &(cfg.*s.field);
  return nullptr;
}

// Both kinds of slash count, whatever the host uses.
bool has_separator(const std::string& name) {
  return name.find_first_of("\\/") != std::string::npos;
}

}  // namespace

// Relies on the first argument being there, as the least word count in the statement table
// demands. The normalized copy is what gets stored; the message is built from the word as written.
bool do_directory(StatementLine& s) {
  std::string path = s.args[0];
  normalize_path(path);
  if (store_directory_setting(s.env, s.cfg, path, s.number)) return true;
  // Shown as the coordinator wrote it, resolved on the host, with what is
  // wrong with it.
  const std::string& written = s.args[0];
  statement_error(s).printf("%s\n -- Invalid Path -- \"%s\": %s\n", s.line,
                            shown_path(s.env, written).c_str(),
                            directory_fault(s.env, written).c_str());
  return false;
}

bool do_file_name(StatementLine& s) {
  bool ok = true;
  // A dot in the OUTDIFF name does not end the handler: a separator is still looked for, and
  // without one the name is stored although the result is false.
  if (s.number == STMT_OUTDIFF && s.args[0].find('.') != std::string::npos) {
    statement_error(s).printf("%s must contain a generic file name\n", s.keyword.c_str());
    ok = false;
  }
  std::string name = s.args[0];
  normalize_path(name);
  if (has_separator(name)) {
    statement_error(s).printf("%s\n -- Invalid file name -- \"%s\"\n", s.line, name.c_str());
    return false;
  }
  if (std::string* field = setting_of(s.cfg, kFileNameSettings, s.number)) *field = name;
  return ok;
}

// The word goes in without being normalized or checked, so this handler cannot fail.
bool do_as_written(StatementLine& s) {
  if (std::string* field = setting_of(s.cfg, kAsWrittenSettings, s.number)) *field = s.args[0];
  return true;
}

bool do_make(StatementLine& s) {
  RunConfig& cfg = s.cfg;
  bool ok = true;
  std::string word = upper_case(s.args[0]);
  // -1 is an unknown kind, 0 a composite list, and 1 to 5 run from ZONE to NODE.
  cfg.make_kind = lookup_keyword(word, list_kind_keywords);
  if (cfg.make_kind == -1) {
    statement_error(s).printf("%s\n -- Don't know how to make \"%s\"\n", s.line, word.c_str());
    ok = false;
  }

  if (cfg.make_kind == 0) {  // a composite list has no number and no input file
    // The statement table allows MAKE up to three words, so the stricter limit for this kind has
    // to be enforced here.
    if (s.args.size() > 1) {
      statement_error(s).printf("%s\n -- To many parameters\n", s.line);
      ok = false;
    }
    return ok;
  }

  // A missing number goes through the same check as the word None: MAKE NETWORK is checked as kind
  // 3 with "None".
  std::string number = s.args.size() > 1 ? s.args[1] : std::string("None");
  // The number can only be judged for a known kind. After an unknown one the file name below is
  // still checked, so both faults show in one run.
  if (cfg.make_kind != -1) {
    std::string_view field = number;
    int kind = cfg.make_kind;
    const EntryFault fault = check_number_field(cfg, field, kind, cfg.make_number);
    if (fault) {
      write_error(statement_error(s).stream(), FaultEcho{}, fault.text, s.line, "\n", "\n");
      ok = false;
    }
  }
  if (s.args.size() > 2) {
    if (has_separator(s.args[2])) {
      statement_error(s).printf("%s\n -- Invalid file name -- \"%s\"\n", s.line, s.args[2].c_str());
      ok = false;
    } else {
      // Reached only for a bare name; a name with a separator leaves the earlier setting in place.
      cfg.master_input_file = s.args[2];
    }
  }
  return ok;
}

}  // namespace vx
