// Writing split entries as list lines: every field length up to a full
// line, the published words and prefixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "nodelist_fixture.h"

namespace vx {
namespace {

class EntryWriter : public test::NodelistTest {
 protected:
  // Splits text in a line buffer and writes it with the given prefix and
  // line end.
  std::string write_from_run_buffer(const std::string& text, const char* prefix = "",
                                    const char* line_end = "\r\n") {
    std::memset(buffer, 'x', sizeof buffer);  // stale bytes behind the line
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    int k = 0;
    int n = 0;
    EXPECT_FALSE(split_entry(run.cfg, cpu, buffer, split_fields, k, n)) << text;
    MemoryStream written;
    EXPECT_TRUE(write_entry(split_fields, written, prefix, line_end));
    return written.data();
  }

  char buffer[kLineBufferSize] = {};
};

std::string letters(std::mt19937& random, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('A' + random() % 26);
  return s;
}

TEST_F(EntryWriter, FieldsOfEveryLengthUpToAFullLine) {
  std::mt19937 random(2024);
  const std::size_t full = kLineReadSize - 1;  // the longest line one read gives
  for (int round = 0; round < 3000; ++round) {
    const std::string fixed = "," + std::to_string(1 + random() % 30000) + "," + letters(random, 1 + random() % 40) +
                              "," + letters(random, 1 + random() % 40) + "," + letters(random, 1 + random() % 40) +
                              ",1-234-567-890,9600,";
    if (fixed.size() > full) continue;
    // Half the lines fill the read completely, so that their flags end where
    // a full line ends.
    const std::size_t free = full - fixed.size();
    const std::string text = fixed + letters(random, round % 2 == 0 ? free : random() % (free + 1));

    ASSERT_EQ(write_from_run_buffer(text), text + "\r\n");
  }
}

// Lines as they stand and lines whose fields the split or the checks
// changed are written in their published form.
TEST_F(EntryWriter, LinesAreWrittenInTheirPublishedForm) {
  struct Case {
    const char* text;
    const char* published;
  };
  const Case cases[] = {
      {"Hub,5,Sys,Loc,Op,1-2-3,9600,CM,XA", "Hub,5,Sys,Loc,Op,1-2-3,9600,CM,XA"},
      {",5,Sys,Loc,Op,1-2-3,9600,", ",5,Sys,Loc,Op,1-2-3,9600,"},
      {"hub,5,Sys,Loc,Op,1-2-3,9600,CM", "Hub,5,Sys,Loc,Op,1-2-3,9600,CM"},  // always the published word
      {",5,Sys,Loc,Op,-Unpublished-,300,INA:a.example", ",5,Sys,Loc,Op,-Unpublished-,300,INA:a.example"},
      {"Pvt,5,Sys,Loc,Op,-Unpublished-,300,", "Pvt,5,Sys,Loc,Op,-Unpublished-,300,"},
      {",5,Sys,Loc,Op,1-2-3,9600", ",5,Sys,Loc,Op,1-2-3,9600,"},  // no flags field: one comma more
      {" ,5,Sys,Loc,Op,1-2-3,9600,CM", ",5,Sys,Loc,Op,1-2-3,9600,CM"},
      {",5 ,Sys,Loc,Op,1-2-3,9600,CM", ",5,Sys,Loc,Op,1-2-3,9600,CM"},
      {",5,Sys, Loc,Op,1-2-3,9600,CM", ",5,Sys,Loc,Op,1-2-3,9600,CM"},
      {",5,Sys,Loc,Op,1-2-3,9600, CM", ",5,Sys,Loc,Op,1-2-3,9600,CM"},
      {",005,Sys,Loc,Op,1-2-3,9600,CM", ",5,Sys,Loc,Op,1-2-3,9600,CM"},
      {",5,,Loc,Op,1-2-3,9600,CM", ",5,-Unknown-,Loc,Op,1-2-3,9600,CM"},
      {",5,Big Sys,Loc,Op,1-2-3,9600,CM", ",5,Big_Sys,Loc,Op,1-2-3,9600,CM"},
      {",5,Sys,Loc,Op\xE9,1-2-3,9600,CM", ",5,Sys,Loc,Op?,1-2-3,9600,CM"},
      {",5,Sys,Loc,Op,-unpublished-,9600,CM", ",5,Sys,Loc,Op,-Unpublished-,9600,CM"},
      {"Pvt,5,Sys,Loc,Op,1-2-3,9600,CM", "Pvt,5,Sys,Loc,Op,-Unpublished-,9600,CM"},
      {",5,Sys,Loc,Op,1-2-3,9600,CM,IBN:a b", ",5,Sys,Loc,Op,1-2-3,9600,CM,IBN:a b"},  // flags as they are
      {",5,Sys,Loc,Op,1-2-3\r9600,CM", ",5,Sys,Loc,Op,1-2-3,9600,CM"},  // a carriage return separates
  };
  run.cfg.unpublished_any = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(write_from_run_buffer(c.text), std::string(c.published) + "\r\n");
  }

  // A field given another text after the split (as the private-node rules
  // do) is written with it.
  write_from_run_buffer(",5,Sys,Loc,Op,1-2-3,9600,CM");
  split_fields.phone = "-Unpublished-";
  MemoryStream written;
  ASSERT_TRUE(write_entry(split_fields, written, ";E ", "\n"));
  EXPECT_EQ(written.data(), ";E ,5,Sys,Loc,Op,-Unpublished-,9600,CM\n");
}

TEST_F(EntryWriter, ReplacedFieldsPrefixAndLineEnd) {
  // Published keyword, "-Unknown-" and "-Unpublished-" lie outside the line.
  EXPECT_EQ(write_from_run_buffer("pvt,0012,,Somewhere,,1-2-3,2400,CM,XA", ";E ", "\n"),
            ";E Pvt,12,-Unknown-,Somewhere,-Unknown-,-Unpublished-,2400,CM,XA\n");
  EXPECT_EQ(write_from_run_buffer("Down,7"), "Down,7,-Unknown-,-Unknown-,-Unknown-,,,\r\n");
  // A network name of any length in the keyword of a composite list's
  // Global statement.
  const std::string long_name(3000, 'N');
  run.cfg.name_switch_given = true;
  run.cfg.name_switch_value = long_name;
  EXPECT_EQ(write_from_run_buffer("Global,1,Sys,Loc,Op,1-2-3,9600,CM"),
            long_name + ",1,Sys,Loc,Op,1-2-3,9600,CM\r\n");
}

}  // namespace
}  // namespace vx
