// Reading submission-table lines: the field scan with its cutting rules, the
// list types allowed below the list being made, and the fatal messages.
#include "intake/table_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "nodelist/entry_kind.h"

namespace vx {
namespace {

struct ScanCase {
  const char* line;
  int fields;
  const char* type;
  int number;
  const char* name;
  const char* address;
};

// The field scan reads like "%7s %d %12s %17s": a word longer than its width
// is cut, and the rest of it is read as the next field.
TEST(TableFieldScan, ReadsAndCutsFieldsLikeTheScanFormat) {
  const ScanCase cases[] = {
      {"HUB 500 HUB500", 3, "HUB", 500, "HUB500", ""},
      {"  hub\t500   hub500.txt  1:123/500", 4, "hub", 500, "hub500.txt", "1:123/500"},
      {"NETWORKS 5 X", 1, "NETWORK", 0, "", ""},          // "S" is no number
      {"HUB 500", 2, "HUB", 500, "", ""},
      {"HUB", 1, "HUB", 0, "", ""},
      {"HUB x500 NAME", 1, "HUB", 0, "", ""},
      {"HUB -7 NAME", 3, "HUB", -7, "NAME", ""},
      {"HUB +7 NAME", 3, "HUB", 7, "NAME", ""},
      {"HUB - 7 NAME", 1, "HUB", 0, "", ""},              // a sign without digits
      {"HUB 0x10 NAME", 4, "HUB", 0, "x10", "NAME"},      // decimal only
      {"HUB 12NAME", 3, "HUB", 12, "NAME", ""},           // the number ends at a non-digit
      // A file name of 14 characters: 12 are taken, the rest is the address.
      {"HUB 500 ABCDEFGHIJKLMN", 4, "HUB", 500, "ABCDEFGHIJKL", "MN"},
      {"HUB 500 N 1:123/500/extra/text/here", 4, "HUB", 500, "N", "1:123/500/extra/t"},
      {"\xC4\xD6 1 \xFC", 3, "\xC4\xD6", 1, "\xFC", ""},  // other bytes are word characters
      {" \t ", -1, "", 0, "", ""},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.line);
    TableFields f = scan_table_fields(c.line);
    EXPECT_EQ(f.fields, c.fields);
    EXPECT_EQ(f.type_word, c.type);
    if (c.fields >= 2) {
      EXPECT_EQ(f.number, c.number);
    }
    EXPECT_EQ(f.file_name, c.name);
    EXPECT_EQ(f.address_text, c.address);
    EXPECT_FALSE(f.number_overflow);
  }
}

// Where the number fits, the scan agrees with the C library's sscanf.
TEST(TableFieldScan, AgreesWithSscanf) {
  const char* lines[] = {"NODE 1 A B C D",     "REGION\t\v2\fR2\rX",     "ZONE 2147483647 Z",
                         "ZONE -2147483648 Z", "ABCDEFGHIJ 1 2 3",      "A 1 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                         "A -0 B",             "A 0012 B ;",            "HUB 5,NAME"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    char type[8] = {}, name[13] = {}, address[18] = {};
    int number = 0;
    int n = std::sscanf(line, "%7s %d %12s %17s", type, &number, name, address);
    TableFields f = scan_table_fields(line);
    ASSERT_EQ(f.fields, n);
    EXPECT_EQ(f.type_word, type);
    if (n >= 2) {
      EXPECT_EQ(f.number, number);
    }
    EXPECT_EQ(f.file_name, name);
    EXPECT_EQ(f.address_text, address);
  }
}

TEST(TableFieldScan, NumbersBeyondIntAreHeldAtTheLimit) {
  TableFields big = scan_table_fields("HUB 99999999999999999999999 NAME");
  EXPECT_EQ(big.fields, 3);
  EXPECT_EQ(big.number, INT_MAX);
  EXPECT_TRUE(big.number_overflow);
  EXPECT_EQ(big.file_name, "NAME");
  TableFields small = scan_table_fields("HUB -2147483649 NAME");
  EXPECT_EQ(small.number, INT_MIN);
  EXPECT_TRUE(small.number_overflow);
  EXPECT_FALSE(scan_table_fields("HUB 2147483647 N").number_overflow);
}

struct LineCase {
  const char* raw;
  int make_kind;
  TableLineError error;
  int kind;
  const char* message;
};

TEST(TableLine, ChecksInOrderAndGivesTheFatalMessage) {
  const LineCase cases[] = {
      {"HUB 500", 3, TableLineError::kTooFew, -1, "HUB 500\n -- Too few parameters\n"},
      {"HUB 500 ; HUB500", 3, TableLineError::kTooFew, -1,
       "HUB 500\n -- Too few parameters\n"},
      {"network 5 NET5", 3, TableLineError::kBadType, 3,
       "network 5 NET5\n -- \"NETWORK\" is invalid list type\n"},
      {"REGION 5 R5", 3, TableLineError::kBadType, 2,
       "REGION 5 R5\n -- \"REGION\" is invalid list type\n"},
      {"MASTER 5 M5", 3, TableLineError::kBadType, 0,
       "MASTER 5 M5\n -- \"MASTER\" is invalid list type\n"},
      {"COMPOS 5 M5", 0, TableLineError::kBadType, 0,
       "COMPOS 5 M5\n -- \"COMPOS\" is invalid list type\n"},
      // Cut at seven characters, the rest of the word is no number.
      {"COMPOSITE 5 M5", 0, TableLineError::kTooFew, 0,
       "COMPOSITE 5 M5\n -- Too few parameters\n"},
      {"N 5 N5", 3, TableLineError::kBadType, 3, "N 5 N5\n -- \"N\" is invalid list type\n"},
      {"BOGUS 5 B5", 0, TableLineError::kBadType, -1,
       "BOGUS 5 B5\n -- \"BOGUS\" is invalid list type\n"},
      {"N 5 N5", 2, TableLineError::kOk, 3, ""},
      {"HUB 500 HUB500", 3, TableLineError::kOk, 4, ""},
      {"NODE 7 NODE7.TXT", 3, TableLineError::kOk, 5, ""},
      {"NODE 7 NODE7.TXT", 5, TableLineError::kBadType, 5,
       "NODE 7 NODE7.TXT\n -- \"NODE\" is invalid list type\n"},
      {"HUB 0 HUB0", 3, TableLineError::kOk, 4, ""},
      {"HUB -1 HUBX", 3, TableLineError::kBadNumber, 4,
       "HUB -1 HUBX\n -- \"-1\" is invalid list number\n"},
      {"HUB 500 HUB500 2:250", 3, TableLineError::kBadAddress, 4, "Invalid NOTIFY address \"2:250\"\n"},
      // The address is checked before the number.
      {"HUB -1 HUB500 x", 3, TableLineError::kBadAddress, 4, "Invalid NOTIFY address \"x\"\n"},
      // A cut file name spills into the address field.
      {"HUB 500 HUB500NAME.TXT", 3, TableLineError::kBadAddress, 4, "Invalid NOTIFY address \"XT\"\n"},
      {"HUB 500 HUB500 2:250/10   ; notify the hub", 3, TableLineError::kOk, 4, ""},
      // A number beyond the range of int would stand for another sub-segment.
      {"HUB 5000000000 HUB500", 3, TableLineError::kBadNumber, 4,
       "HUB 5000000000 HUB500\n -- \"5000000000\" is invalid list number\n"},
      {"HUB 99999999999 HUB500", 3, TableLineError::kBadNumber, 4,
       "HUB 99999999999 HUB500\n -- \"99999999999\" is invalid list number\n"},
      {"HUB +2147483647 HUB500", 3, TableLineError::kOk, 4, ""},
      {"HUB -5000000000 HUB500", 3, TableLineError::kBadNumber, 4,
       "HUB -5000000000 HUB500\n -- \"-2147483648\" is invalid list number\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.raw);
    TableLine line;
    ASSERT_TRUE(read_table_line(c.raw, c.make_kind, line));
    EXPECT_EQ(line.error, c.error);
    if (c.error != TableLineError::kTooFew) {
      EXPECT_EQ(line.kind, c.kind);
    }
    EXPECT_EQ(line.message, c.message);
  }
}

TEST(TableLine, CommentsAndBlankLinesAreSkipped) {
  using namespace std::string_view_literals;
  TableLine line;
  for (std::string_view raw : {""sv, "\n"sv, "   \t\r\n"sv, "; HUB 500 HUB500"sv, "   ;x"sv, "\0HUB 5 X"sv}) {
    SCOPED_TRACE(std::string(raw));
    EXPECT_FALSE(read_table_line(raw, 3, line));
  }
  ASSERT_TRUE(read_table_line(std::string_view("HUB 5 X\0Y", 9), 3, line));
  EXPECT_EQ(line.text, "HUB 5 X");
  EXPECT_EQ(line.scan.file_name, "X");
}

TEST(TableLine, KeepsTheParsedAddressAndTheCutText) {
  TableLine line;
  ASSERT_TRUE(read_table_line("hub 500 hub500 2:250/10   ; the hub\r\n", 3, line));
  EXPECT_EQ(line.text, "hub 500 hub500 2:250/10");
  EXPECT_EQ(line.scan.type_word, "HUB");
  EXPECT_EQ(line.scan.file_name, "hub500");
  EXPECT_EQ(line.kind, ENTRY_HUB);
  EXPECT_EQ(line.address, (NetAddress{2, 250, 10}));
  ASSERT_TRUE(read_table_line("HUB 500 HUB500 17", 3, line));
  EXPECT_EQ(line.address, (NetAddress{0, 0, 17}));
}

}  // namespace
}  // namespace vx
