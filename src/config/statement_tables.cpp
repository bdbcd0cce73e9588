/*
 * Keeps the statement rules in one table and derives two keyword tables from it at compile time,
 * so that a new statement needs only one new row. A word is compared with the full keywords first
 * and then goes through lookup_keyword, which yields either a statement number or a row's place.
 * The short tables at the end turn argument words into the values that the handlers store or test.
 */
#include "config/statement_tables.h"

#include <array>
#include <cstddef>

#include "core/keywords.h"

namespace vx {

namespace {

// The second column is the number of significant letters. OUTDIFF, OUTFILE and OUTPATH need 4
// because they share OUT, while UPDATE and UPLOADS already differ in the third. Where a keyword
// begins with an earlier one, as HATCHTO does with HATCH, the match in full has to come first.
// SUBMIT shares the number of SEND, so a number does not always name one row.
constexpr StatementRule kRules[] = {
    {"ARC", 3, STMT_ARC, 1, 1, do_arc},
    {"BADFILES", 3, STMT_BADFILES, 1, 1, do_directory},
    {"BATCHFILE", 3, STMT_BATCHFILE, 1, 1, do_as_written},
    {"BAUDRATE", 3, STMT_BAUDRATE, 1, 1, do_baudrate},
    {"CALLEDBATCHFILE", 3, STMT_CALLEDBATCHFILE, 1, 1, do_as_written},
    {"CLEANUP", 3, STMT_CLEANUP, 0, 0, do_cleanup},
    {"COMMENTS", 3, STMT_COMMENTS, 1, 1, do_as_written},
    {"COPYRIGHT", 3, STMT_COPYRIGHT, 1, 1, do_file_name},
    {"DATA", 4, STMT_DATA, 0, 0, nullptr},
    {"EPILOG", 3, STMT_EPILOG, 1, 1, do_file_name},
    {"FILES", 5, STMT_FILES, 0, 0, nullptr},
    {"MAILFILES", 3, STMT_MAILFILES, 1, 1, do_directory},
    {"MAKE", 3, STMT_MAKE, 1, 3, do_make},
    {"MASTER", 3, STMT_MASTER, 1, 1, do_directory},
    {"MERGE", 3, STMT_MERGE, 0, 1, do_merge},
    {"MESSAGES", 3, STMT_MESSAGES, 1, 1, do_directory},
    {"MINPHONE", 3, STMT_MINPHONE, 1, 1, do_minphone},
    {"NAME", 3, STMT_NAME, 1, 1, do_name},
    {"NETADRESS", 3, STMT_NETADRESS, 1, 1, do_netadress},
    {"NOTIFY", 3, STMT_NOTIFY, 1, 4, do_message_statement},
    {"OUTDIFF", 4, STMT_OUTDIFF, 1, 1, do_file_name},
    {"OUTFILE", 4, STMT_OUTFILE, 1, 1, do_file_name},
    {"OUTPATH", 4, STMT_OUTPATH, 1, 1, do_directory},
    {"POINTS", 3, STMT_POINTS, 1, 1, do_points},
    {"PRIVATE", 3, STMT_PRIVATE, 1, 1, do_private},
    {"PROCESS", 4, STMT_PROCESS, 1, 1, do_process},
    {"PROLOG", 4, STMT_PROLOG, 1, 1, do_file_name},
    {"PUBLISH", 3, STMT_PUBLISH, 1, 1, do_publish},
    {"SEND", 3, STMT_SEND, 1, 4, do_message_statement},
    {"SUBMIT", 3, STMT_SEND, 1, 4, do_message_statement},
    {"THRESHOLD", 3, STMT_THRESHOLD, 1, 2, do_threshold},
    {"UPDATE", 3, STMT_UPDATE, 1, 1, do_directory},
    {"UPLOADS", 3, STMT_UPLOADS, 1, 1, do_directory},
    {"UNPUBLISHED", 3, STMT_UNPUBLISHED, 1, 1, do_unpublished},
    {"FLAGS", 3, STMT_FLAGS, 1, 1, do_flags},
    {"ARCHIVER", 8, STMT_ARCHIVER, 1, 1, do_archiver},
    {"NAMES", 5, STMT_NAMES, 1, 1, do_names},
    {"OUTBOUND", 8, STMT_OUTBOUND, 1, 1, do_directory},
    {"LOGFILE", 7, STMT_LOGFILE, 1, 1, do_logfile},
    {"REPORT", 6, STMT_REPORT, 1, 1, do_directory},
    {"HATCH", 5, STMT_HATCH, 2, 2, do_hatch},
    {"HATCHTO", 7, STMT_HATCHTO, 2, 3, do_hatchto},
};

constexpr std::size_t kRuleCount = sizeof kRules / sizeof kRules[0];

// The array has one place more than there are rules, for the end row: its null keyword closes the
// table and its -1 is the value for an unknown word.
constexpr std::array<KeywordEntry, kRuleCount + 1> make_statement_keywords() {
  std::array<KeywordEntry, kRuleCount + 1> table{};
  for (std::size_t i = 0; i < kRuleCount; ++i)
    table[i] = {kRules[i].keyword, kRules[i].significant_length, kRules[i].number};
  table[kRuleCount] = {nullptr, 0, -1};
  return table;
}

constexpr auto kStatementKeywords = make_statement_keywords();

// The same rows with each row's place in the table as its value.
constexpr std::array<KeywordEntry, kRuleCount + 1> make_statement_rows() {
  std::array<KeywordEntry, kRuleCount + 1> table = make_statement_keywords();
  // Only the rule rows are renumbered. The end row must keep its -1, or an unknown word would look
  // like a valid place in the table.
  for (std::size_t i = 0; i < kRuleCount; ++i) table[i].value = static_cast<int>(i);
  return table;
}

constexpr auto kStatementRows = make_statement_rows();

}  // namespace

const KeywordEntry* statement_keywords() { return kStatementKeywords.data(); }

int lookup_statement(std::string_view word) {
  // A keyword written in full is that statement. For the statements of the
  // first table the abbreviation rule gives the same row; a statement added
  // after them whose keyword begins with an earlier one (NAMES after NAME)
  // is reachable only this way.
  for (const StatementRule& rule : kRules)
    if (word == rule.keyword) return rule.number;
  return lookup_keyword(word, statement_keywords());
}

// Works with the row's place instead of the statement number, so that SUBMIT gives its own rule
// and not the one of SEND. The pointer leads into the static table and stays valid for the whole
// run.
const StatementRule* statement_rule_of(std::string_view word) {
  for (const StatementRule& rule : kRules)
    if (word == rule.keyword) return &rule;
  const int row = lookup_keyword(word, kStatementRows.data());
  return row < 0 ? nullptr : &kRules[row];
}

// For STMT_SEND this is the SEND row, even when the line said SUBMIT. Use statement_rule_of where
// the word itself matters.
const StatementRule* find_statement_rule(int number) {
  for (const StatementRule& rule : kRules)
    if (rule.number == number) return &rule;
  return nullptr;
}

// MASTER and COMPOSITE mean the same: both give 0, the kind that do_make accepts without a number
// or an input file.
const KeywordEntry list_kind_keywords[] = {
    {"MASTER", 3, 0}, {"COMPOSITE", 3, 0}, {"ZONE", 3, 1}, {"REGION", 3, 2},
    {"NETWORK", 3, 3}, {"HUB", 3, 4},      {"NODE", 3, 5}, {nullptr, 0, -1},
};

const KeywordEntry week_day_keywords[] = {
    {"SUNDAY", 3, 0},   {"MONDAY", 3, 1}, {"TUESDAY", 3, 2},  {"WEDNESDAY", 3, 3},
    {"THURSDAY", 3, 4}, {"FRIDAY", 3, 5}, {"SATURDAY", 3, 6}, {nullptr, 0, -1},
};

// HOST and HUB share their first letter and so need two. NONE is -2 because -1 already stands for
// an unknown word.
const KeywordEntry private_level_keywords[] = {
    {"NONE", 1, -2},  {"OK", 1, 0},  {"ZONE", 1, 1}, {"REGION", 1, 2},
    {"HOST", 2, 3},   {"HUB", 2, 4}, {nullptr, 0, -1},
};

// NONE and NODE differ only in the third letter, so both need three, while one letter is enough
// for HIDE and OK.
const KeywordEntry point_policy_keywords[] = {
    {"NONE", 3, static_cast<int>(PointsPolicy::None)},
    {"HIDE", 1, static_cast<int>(PointsPolicy::Hide)},
    {"OK", 1, static_cast<int>(PointsPolicy::Ok)},
    {"NODE", 3, static_cast<int>(PointsPolicy::Node)},
    {nullptr, 0, -1},
};

const KeywordEntry unpublished_keywords[] = {
    {"PVT", 3, 0}, {"ANY", 3, 1}, {nullptr, 0, -1},
};

const KeywordEntry flags_policy_keywords[] = {
    {"ANY", 3, 0}, {"CHECK", 3, 1}, {nullptr, 0, -1},
};

// The values are bit masks: ALL is ERRORS and RECEIPT together (0x0F0 | 0x00F = 0x0FF), and SELF
// is a bit outside both.
const KeywordEntry notify_kind_keywords[] = {
    {"ERRORS", 3, 0x0F0}, {"RECEIPT", 3, 0x00F}, {"ALL", 3, 0x0FF}, {"SELF", 4, 0x1000},
    {nullptr, 0, -1},
};

// Each value repeats one bit in three hex digits. do_hatchto masks the value and shifts it right
// by eight, which drops the lower two digits: 0x222 becomes 2.
const KeywordEntry message_flag_keywords[] = {
    {"CRASH", 5, 0x222}, {"HOLD", 4, 0x444}, {"INTL", 4, 0x888}, {nullptr, 0, -1},
};

}  // namespace vx
