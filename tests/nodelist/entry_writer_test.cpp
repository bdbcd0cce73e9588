// Writing split entries as list lines: fields copied in chunks within the
// split line and fields measured one by one must come out the same, whatever
// the field lengths and wherever the fields end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "nodelist_fixture.h"
#include "core/crc16.h"

namespace vx {
namespace {

class EntryWriter : public test::NodelistTest {
 protected:
  // Splits text in a line buffer and writes it with the given prefix and
  // line end and with the CRC.
  std::string write_from_run_buffer(const std::string& text, const char* prefix = "",
                                    const char* line_end = "\r\n") {
    std::memset(buffer, 'x', sizeof buffer);  // stale bytes behind the line
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    int k = 0;
    int n = 0;
    EXPECT_FALSE(split_entry(run.cfg, buffer, split_fields, k, n)) << text;
    MemoryStream written;
    crc = 0x1D0F;
    EXPECT_TRUE(write_entry(split_fields, written, prefix, line_end, &crc));
    return written.data();
  }

  char buffer[kLineBufferSize] = {};

  std::uint16_t crc = 0;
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

    const std::string written = write_from_run_buffer(text);
    const std::uint16_t written_crc = crc;
    // The same fields, not known to lie in their line, are measured.
    EntryFields measured = split_fields;
    measured.line = measured.line_end = nullptr;
    measured.verbatim = false;
    MemoryStream elsewhere;
    std::uint16_t other_crc = 0x1D0F;
    write_entry(measured, elsewhere, "", "\r\n", &other_crc);

    const std::string expected = text + "\r\n";
    ASSERT_EQ(written, expected);
    ASSERT_EQ(elsewhere.data(), expected);
    ASSERT_EQ(written_crc, crc16_bytes(expected.data(), expected.size(), 0x1D0F)) << text;
    ASSERT_EQ(other_crc, written_crc) << text;
  }
}

// A line already in its published form is written as it stands; every
// line is written as its fields rebuilt one by one would be, whether or not
// the split found it so.
TEST_F(EntryWriter, LinesAsTheyStandEqualTheirRebuiltForm) {
  struct Case {
    const char* text;
    bool split_as_published;  // the split's finding; the checks may still change a field
  };
  const Case cases[] = {
      {"Hub,5,Sys,Loc,Op,1-2-3,9600,CM,XA", true},
      {",5,Sys,Loc,Op,1-2-3,9600,", true},
      {"hub,5,Sys,Loc,Op,1-2-3,9600,CM", true},  // the keyword is always the published word
      {",5,Sys,Loc,Op,-Unpublished-,300,INA:a.example", true},
      {"Pvt,5,Sys,Loc,Op,-Unpublished-,300,", true},
      {",5,Sys,Loc,Op,1-2-3,9600", false},        // no flags field: one comma more
      {" ,5,Sys,Loc,Op,1-2-3,9600,CM", true},     // blanks before the keyword change nothing
      {",5 ,Sys,Loc,Op,1-2-3,9600,CM", false},
      {",5,Sys, Loc,Op,1-2-3,9600,CM", false},
      {",5,Sys,Loc,Op,1-2-3,9600, CM", false},
      {",005,Sys,Loc,Op,1-2-3,9600,CM", true},
      {",5,,Loc,Op,1-2-3,9600,CM", false},
      {",5,Big Sys,Loc,Op,1-2-3,9600,CM", false},
      {",5,Sys,Loc,Op\xE9,1-2-3,9600,CM", false},
      {",5,Sys,Loc,Op,-unpublished-,9600,CM", true},
      {"Pvt,5,Sys,Loc,Op,1-2-3,9600,CM", true},
      {",5,Sys,Loc,Op,1-2-3,9600,CM,IBN:a b", true},  // flags are copied either way
      {",5,Sys,Loc,Op,1-2-3\r9600,CM", true},  // a carriage return separates as a comma does
  };
  run.cfg.unpublished_any = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string stands = write_from_run_buffer(c.text);
    EXPECT_EQ(split_fields.verbatim, c.split_as_published);
    const std::uint16_t stands_crc = crc;
    EntryFields rebuilt = split_fields;
    rebuilt.verbatim = false;
    MemoryStream written;
    std::uint16_t rebuilt_crc = 0x1D0F;
    ASSERT_TRUE(write_entry(rebuilt, written, "", "\r\n", &rebuilt_crc));
    EXPECT_EQ(stands, written.data());
    EXPECT_EQ(stands_crc, rebuilt_crc);
  }

  // A field given another text after the split (as the private-node rules
  // do) is written with it.
  write_from_run_buffer(",5,Sys,Loc,Op,1-2-3,9600,CM");
  ASSERT_TRUE(split_fields.verbatim);
  split_fields.phone = "-Unpublished-";
  MemoryStream written;
  ASSERT_TRUE(write_entry(split_fields, written, ";E ", "\n", nullptr));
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
