// The control-file statement table and the tables of its argument words.
#pragma once

#include <string_view>

#include "core/run_config.h"
#include "config/statement_context.h"

namespace vx {

// One statement: its keyword row, the least and largest number of words
// allowed after the keyword, and the handler (none for DATA and FILES).
struct StatementRule {
  const char* keyword;
  int significant_length;
  int number;
  int least_words;
  int most_words;
  StatementHandler handler;
};

// The statement rows as a keyword table in table order, closed by the end row
// (value -1: unknown keyword).
const KeywordEntry* statement_keywords();
// The statement number of a keyword word (upper case): a keyword written in
// full selects its own row, anything else goes by the abbreviation rule.
// -1: unknown.
int lookup_statement(std::string_view word);
// The rule of the row that the word (upper case) selects as lookup_statement
// does, or null when it selects none.
const StatementRule* statement_rule_of(std::string_view word);
// The first rule with the statement number, or null.
const StatementRule* find_statement_rule(int number);

// Argument tables; each ends with the value -1 for an unknown word.
extern const KeywordEntry list_kind_keywords[];      // MAKE
extern const KeywordEntry week_day_keywords[];       // PROCESS, PUBLISH
extern const KeywordEntry private_level_keywords[];  // PRIVATE
extern const KeywordEntry point_policy_keywords[];   // POINTS
extern const KeywordEntry unpublished_keywords[];    // UNPUBLISHED: 0 PVT, 1 ANY
extern const KeywordEntry flags_policy_keywords[];   // FLAGS: 0 ANY, 1 CHECK
extern const KeywordEntry notify_kind_keywords[];    // NOTIFY
extern const KeywordEntry message_flag_keywords[];   // NOTIFY, SEND, SUBMIT

}  // namespace vx
