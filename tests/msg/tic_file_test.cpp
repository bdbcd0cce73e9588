// The TIC file's text, field by field, and the CRC-32 it carries.
#include "msg/tic_file.h"

#include <gtest/gtest.h>

#include "core/crc32.h"
#include "msg/address.h"
#include "platform/stream.h"
#include "support/tic_check.h"

namespace vx {
namespace {

// Starts the running CRC at 0 and feeds the whole string in one step. The length comes from
// size(), not from a terminator, so NUL bytes inside an archive count too.
std::uint32_t crc_of(const std::string& bytes) {
  return crc32_step(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(Crc32Test, AgreesWithZlibWholeAndInPieces) {
  EXPECT_EQ(crc_of("123456789"), 0xCBF43926u);  // the check value of CRC-32
  EXPECT_EQ(crc_of(""), 0u);
  std::string bytes;
  // 7919 is odd, so the low byte runs through all 256 values before it repeats; the largest
  // product, 69999 * 7919, still fits a 32-bit int.
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>((i * 7919) & 0xFF));
  std::uint32_t crc = 0;
  // Each piece continues from the checksum returned for the one before. 70000 bytes make 17 pieces
  // of 4093 and a last one of 419; since 4093 is odd, the pieces begin at both even and odd
  // offsets.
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
  NetAddress own;
  NetAddress hub;
  const char* file;
  const char* desc;
  std::string bytes;
  std::time_t when;
  const char* password;
  const char* expected;  // "%s" stands for zlib's CRC-32 of the bytes
};

TEST(TicTextTest, EveryFieldInOrderWithCrLf) {
  // Held as an array because a NUL sits in the data: a std::string made from the bare literal
  // would stop there. sizeof counts the terminator as well, so sizeof - 1 gives the 13 bytes of
  // the Size line.
  const char diff_data[] = "PK\x03\x04 a diff\x00\x1A";
  const TicCase cases[] = {
      {"list archive", "R24LIST", {2, 24, 0}, {2, 240, 1}, "nodelist.z77",
       "Region24 Nodelist for Friday, March 17, 2000 -- Day number 077", "PK\x03\x04 a list archive", 953121600,
       "SeCrEt",
       "Area R24LIST\r\nOrigin 2:24/0\r\nFrom 2:24/0\r\nTo 2:240/1\r\nFile nodelist.z77\r\n"
       "Replaces nodelist.z??\r\nDesc Region24 Nodelist for Friday, March 17, 2000 -- Day number 077\r\n"
       "Size 19\r\nCrc %s\r\nCreated Vorlix 1.00\r\nPath 2:24/0 953121600 Wed Mar 15 12:00:00 2000 UTC\r\n"
       "Seenby 2:24/0\r\nSeenby 2:240/1\r\nPw SeCrEt\r\n"},
      // Another zone's hub, a day of the month of one digit, a difference
      // file named after the list with NUL and end-of-file bytes in it.
      {"difference archive", "NODEDIFF", {1, 100, 0}, {3, 1, 10}, "NODELIST.AD2", "Difference file to Host Nodelist",
       std::string(diff_data, sizeof diff_data - 1), 1704189296, "pw",
       "Area NODEDIFF\r\nOrigin 1:100/0\r\nFrom 1:100/0\r\nTo 3:1/10\r\nFile NODELIST.AD2\r\n"
       "Replaces NODELIST.AD?\r\nDesc Difference file to Host Nodelist\r\n"
       "Size 13\r\nCrc %s\r\nCreated Vorlix 1.00\r\nPath 1:100/0 1704189296 Tue Jan  2 09:54:56 2024 UTC\r\n"
       "Seenby 1:100/0\r\nSeenby 3:1/10\r\nPw pw\r\n"},
  };
  MemoryStream console;
  const std::unique_ptr<Env> env = make_posix_env(&console, &console);
  for (const TicCase& c : cases) {
    TicFile tic;
    tic.area = c.area;
    tic.own = c.own;
    tic.hub = c.hub;
    tic.file = c.file;
    tic.desc = c.desc;
    tic.size = static_cast<long long>(c.bytes.size());
    tic.crc = crc_of(c.bytes);
    tic.created = "Vorlix 1.00";
    tic.when = c.when;
    // The Path line shows the time twice, as seconds and in words, so both are set from the same
    // c.when.
    tic.when_utc = env->utc_time(c.when);
    tic.password = c.password;
    std::string expected = c.expected;
    // Puts the checksum in place of the two characters "%s". Every expected text must hold that
    // mark: without it find returns npos and replace throws std::out_of_range.
    expected.replace(expected.find("%s"), 2, test::zlib_crc32_hex(c.bytes));
    const std::string text = tic_text(tic);
    EXPECT_EQ(text, expected) << c.what;
    EXPECT_EQ(test::check_tic(text, format_zone_net_node(c.hub), c.bytes), std::vector<std::string>{}) << c.what;
  }
}

TEST(TicTextTest, ReplacesPutsAWildcardForEachDigitOfTheExtension) {
  // Digits change only after the last dot: NET2401.LST keeps those of its name, R2.NL.A05 the 2
  // before its first dot, and a name without a dot stays as it is.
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
  MemoryStream console;
  const std::unique_ptr<Env> env = make_posix_env(&console, &console);
  for (const auto& [t, words] : cases) EXPECT_EQ(utc_date_words(env->utc_time(t)), words) << t;
}

// A keyword must match whole: "Are" does not find the Area line. An empty result means either a
// field without a value (Pw) or one that is not there (Crc), and the caller cannot tell which.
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
  // Either kind of slash, a drive's colon and blanks each rule a name out.
  for (const char* bad : {"", "out/nodelist.z77", "OUT\\NODELIST.A77", "C:NODELIST.A77", "node list.z77", "nl\t.z77"})
    EXPECT_FALSE(fits_tic_file_name(bad)) << bad;
}

}  // namespace
}  // namespace vx
