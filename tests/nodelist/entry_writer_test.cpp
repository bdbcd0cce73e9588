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
