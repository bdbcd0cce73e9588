// The abbreviation rule shared by every keyword lookup.
#include "core/keywords.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// A few rows shaped like the control-file statements: several keywords with
// the same beginning, one whose n equals its length, one misspelt on purpose.
const KeywordEntry kStatements[] = {
    {"DATA", 4, 6},      {"MAILFILES", 3, 9}, {"MAKE", 3, 10}, {"MASTER", 3, 11},
    {"NAME", 3, 15},     {"NETADRESS", 3, 16}, {"NOTIFY", 3, 17}, {nullptr, 0, -1},
};

// Rows shaped like the command-line switches: one significant letter each.
const KeywordEntry kSwitches[] = {
    {"MERGE", 1, 'M'}, {"NAME", 1, 'N'}, {"PROCESS", 1, 'P'},
    {"TEST", 1, 'T'},  {"ZONE", 1, 'Z'}, {nullptr, 0, 0},
};

TEST(LookupKeyword, SelectsByLeadingPartOrSignificantAgreement) {
  struct Case {
    const char* word;
    const KeywordEntry* table;
    int value;
  };
  const Case cases[] = {
      {"P", kSwitches, 'P'},
      {"PROC", kSwitches, 'P'},
      {"PROCESS", kSwitches, 'P'},
      {"PROCESSING", kSwitches, 'P'},  // agrees on more than 1 character
      {"PX", kSwitches, 0},            // agrees on 1 only: unknown
      {"", kSwitches, 'M'},            // empty word: first row
      {"M", kSwitches, 'M'},
      {"MERGEX", kSwitches, 'M'},
      {"Z", kSwitches, 'Z'},
      {"X", kSwitches, 0},
      {"MA", kStatements, 9},                // first of MAILFILES, MAKE, MASTER
      {"MAK", kStatements, 10},
      {"MAS", kStatements, 11},
      {"MAKEFILE", kStatements, 10},
      {"NETADDRESS", kStatements, 16},       // the common misspelling still selects it
      {"NE", kStatements, 16},
      {"N", kStatements, 15},
      {"NAMES", kStatements, 15},
      {"DAT", kStatements, 6},
      {"DATA", kStatements, 6},
      {"DATAX", kStatements, -1},            // n equal to the length: leading parts only
      {"Q", kStatements, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lookup_keyword(c.word, c.table), c.value) << "word \"" << c.word << "\"";
  }
}

TEST(LookupKeyword, TableWithoutRowsGivesEndValue) {
  const KeywordEntry empty[] = {{nullptr, 0, 42}};
  EXPECT_EQ(lookup_keyword("", empty), 42);
  EXPECT_EQ(lookup_keyword("ANY", empty), 42);
}

}  // namespace
}  // namespace vx
