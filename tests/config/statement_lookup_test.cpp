// Finding a statement by its keyword word.
#include <gtest/gtest.h>

#include <string>

#include "config/statement_tables.h"
#include "core/keywords.h"

namespace vx {
namespace {

// Every keyword of the table, written in full, is its own statement, and the
// abbreviation rule alone already gave that row: the full-word rule changes
// nothing for them.
TEST(LookupStatement, FullKeywordSelectsItsOwnRow) {
  for (const KeywordEntry* row = statement_keywords(); row->keyword != nullptr; ++row) {
    EXPECT_EQ(lookup_statement(row->keyword), row->value) << row->keyword;
    if (row->value < STMT_UNPUBLISHED) {
      EXPECT_EQ(lookup_keyword(row->keyword, statement_keywords()), row->value) << row->keyword;
    }
  }
}

TEST(LookupStatement, AbbreviationsKeepTheirMeaning) {
  struct Case {
    const char* word;
    int number;
  };
  const Case cases[] = {
      {"NAM", STMT_NAME},    {"NAME", STMT_NAME},      {"NAMEX", STMT_NAME},
      {"ARC", STMT_ARC},     {"OUTD", STMT_OUTDIFF},   {"F", STMT_FILES},
      {"SUB", STMT_SEND},    {"UPL", STMT_UPLOADS},    {"WHATEVER", -1},
      // Statements added after the first table take only words that select no row of it.
      {"U", STMT_UPDATE},    {"UN", STMT_UNPUBLISHED}, {"UNPUBLISHED", STMT_UNPUBLISHED},
      {"FI", STMT_FILES},    {"FL", STMT_FLAGS},       {"FLAGS", STMT_FLAGS},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup_statement(c.word), c.number) << c.word;
}

}  // namespace
}  // namespace vx
