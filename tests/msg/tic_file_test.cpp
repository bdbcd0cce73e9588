// The TIC file's text, field by field, and the CRC-32 it carries.
#include "msg/tic_file.h"

#include <gtest/gtest.h>

#include "core/crc32.h"
#include "support/tic_check.h"

namespace vx {
namespace {

std::uint32_t crc_of(const std::string& bytes) {
  return crc32_step(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(Crc32Test, AgreesWithZlibWholeAndInPieces) {
  EXPECT_EQ(crc_of("123456789"), 0xCBF43926u);  // the check value of CRC-32
  EXPECT_EQ(crc_of(""), 0u);
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>((i * 7919) & 0xFF));
  std::uint32_t crc = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 4093) {
    const std::size_t n = std::min<std::size_t>(4093, bytes.size() - at);
    crc = crc32_step(crc, reinterpret_cast<const unsigned char*>(bytes.data() + at), n);
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", crc);
  EXPECT_EQ(hex, test::zlib_crc32_hex(bytes));
  EXPECT_EQ(crc, crc_of(bytes));
}

struct TicCase {
  const char* what;
  const char* area;
  const char* file;
  const char* desc;
  std::string bytes;
  const char* expected;
};

TEST(TicTextTest, EveryFieldInOrderWithCrLf) {
  const std::string list_bytes = "PK\x03\x04 a list archive";
  const char diff_data[] = "PK\x03\x04 a diff\x00\x1A";
  const std::string diff_bytes(diff_data, sizeof diff_data - 1);
  const TicCase cases[] = {
      {"list archive", "R24LIST", "nodelist.z77", "Region24 Nodelist for Friday, March 17, 2000 -- Day number 077",
       list_bytes,
       "Area R24LIST\r\n"
       "Origin 2:24/0\r\n"
       "From 2:24/0\r\n"
       "To 2:240/1\r\n"
       "File nodelist.z77\r\n"
       "Replaces nodelist.z??\r\n"
       "Desc Region24 Nodelist for Friday, March 17, 2000 -- Day number 077\r\n"
       "Size 19\r\n"
       "Crc %s\r\n"
       "Created Vorlix 1.00\r\n"
       "Path 2:24/0 953121600 Wed Mar 15 12:00:00 2000 UTC\r\n"
       "Seenby 2:24/0\r\n"
       "Seenby 2:240/1\r\n"
       "Pw SeCrEt\r\n"},
      {"difference archive", "R24DIFF", "NODEDIFF.A77", "Difference file to Region24 Nodelist", diff_bytes,
       "Area R24DIFF\r\n"
       "Origin 2:24/0\r\n"
       "From 2:24/0\r\n"
       "To 2:240/1\r\n"
       "File NODEDIFF.A77\r\n"
       "Replaces NODEDIFF.A??\r\n"
       "Desc Difference file to Region24 Nodelist\r\n"
       "Size 13\r\n"
       "Crc %s\r\n"
       "Created Vorlix 1.00\r\n"
       "Path 2:24/0 953121600 Wed Mar 15 12:00:00 2000 UTC\r\n"
       "Seenby 2:24/0\r\n"
       "Seenby 2:240/1\r\n"
       "Pw SeCrEt\r\n"},
  };
  for (const TicCase& c : cases) {
    TicFile tic;
    tic.area = c.area;
    tic.own = {2, 24, 0};
    tic.hub = {2, 240, 1};
    tic.file = c.file;
    tic.desc = c.desc;
    tic.size = static_cast<long long>(c.bytes.size());
    tic.crc = crc_of(c.bytes);
    tic.created = "Vorlix 1.00";
    tic.when = 953121600;
    tic.password = "SeCrEt";
    std::string expected = c.expected;
    expected.replace(expected.find("%s"), 2, test::zlib_crc32_hex(c.bytes));
    const std::string text = tic_text(tic);
    EXPECT_EQ(text, expected) << c.what;
    EXPECT_EQ(test::check_tic(text, "2:240/1", c.bytes), std::vector<std::string>{}) << c.what;
  }
}

TEST(TicTextTest, ReplacesPutsAWildcardForEachDigitOfTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"NODELIST.A23", "NODELIST.A??"}, {"NODELIST.123", "NODELIST.???"}, {"nodelist.z07", "nodelist.z??"},
      {"NODELIST.AD3", "NODELIST.AD?"}, {"NODELIST.D23", "NODELIST.D??"}, {"NET2401.LST", "NET2401.LST"},
      {"NODELIST", "NODELIST"},         {"R2.NL.A05", "R2.NL.A??"},
  };
  for (const auto& [name, pattern] : cases) EXPECT_EQ(replaces_pattern(name), pattern) << name;
}

TEST(TicTextTest, DateInWordsIsUtcAsAsctimeWritesIt) {
  const std::pair<std::time_t, const char*> cases[] = {
      {0, "Thu Jan  1 00:00:00 1970"},
      {953121600, "Wed Mar 15 12:00:00 2000"},
      {951782400, "Tue Feb 29 00:00:00 2000"},   // a leap day
      {978307199, "Sun Dec 31 23:59:59 2000"},   // the last second of a leap year
      {4102444800, "Fri Jan  1 00:00:00 2100"},  // past 2038
  };
  for (const auto& [t, words] : cases) EXPECT_EQ(utc_date_words(t), words) << t;
}

TEST(TicTextTest, FieldsAreFoundByKeywordInAnyCase) {
  const std::string text = "Area NODELIST\r\nfile nodelist.z77\r\nDesc two words\r\nPw\r\n";
  EXPECT_EQ(tic_field(text, "AREA"), "NODELIST");
  EXPECT_EQ(tic_field(text, "File"), "nodelist.z77");
  EXPECT_EQ(tic_field(text, "Desc"), "two words");
  EXPECT_EQ(tic_field(text, "Pw"), "");
  EXPECT_EQ(tic_field(text, "Crc"), "");
  EXPECT_EQ(tic_field(text, "Are"), "");
}

TEST(TicTextTest, OnlyBareNamesFitAFileLine) {
  for (const char* good : {"nodelist.z77", "NODEDIFF.A77", "r24-list.zip"}) EXPECT_TRUE(fits_tic_file_name(good)) << good;
  for (const char* bad : {"", "out/nodelist.z77", "OUT\\NODELIST.A77", "C:NODELIST.A77", "node list.z77", "nl\t.z77"})
    EXPECT_FALSE(fits_tic_file_name(bad)) << bad;
}

}  // namespace
}  // namespace vx
