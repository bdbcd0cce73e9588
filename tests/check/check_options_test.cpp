// The options of vorlix --check, read from their table, and the column of
// the field at fault in a line as read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodelist/entry_kind.h"
#include "platform/stream.h"
#include "check/check_options.h"
#include "check/check_report.h"

namespace vx {
namespace {

// Both "--set VALUE" and "--set=VALUE" are read, and a repeated --set adds to the list in order. A
// lone "-" counts as a file, and after "--" even "--odd" does.
TEST(CheckOptionsTest, EachOptionTakesItsValueEitherWay) {
  CheckOptions o;
  MemoryStream err;
  ASSERT_TRUE(parse_check_options({"--config", "NET.CTL", "--set=MINPHONE 2", "--set", "PRIVATE NONE", "--kind=hub",
                                   "--base", "HUB500.070", "--format=json", "--name", "hub500.zip", "a.txt", "-",
                                   "--", "--odd"},
                                  o, err));
  EXPECT_EQ(o.config, "NET.CTL");
  EXPECT_EQ(o.statements, (std::vector<std::string>{"MINPHONE 2", "PRIVATE NONE"}));
  EXPECT_EQ(o.level, ENTRY_HUB);
  EXPECT_EQ(o.base, "HUB500.070");
  EXPECT_EQ(o.format, CheckFormat::Json);
  EXPECT_EQ(o.stdin_name, "hub500.zip");
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.txt", "-", "--odd"}));
  EXPECT_EQ(err.data(), "");
}

// An empty err means that the parser refuses without writing a message of its own, as for a
// missing or empty value. "--configure" is unknown, so a longer word isn't taken for "--config".
TEST(CheckOptionsTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{"--config"}, ""},
      {{"--config=", "a.txt"}, ""},
      {{"--format", "xml", "a.txt"}, "--format: \"xml\" is none of text, gcc, json\n"},
      {{"--kind", "county", "a.txt"}, "--kind: \"county\" is none of zone, region, net, hub, node\n"},
      {{"--configure", "x", "a.txt"}, "Unknown option \"--configure\"\n"},
      {{"--format", "gcc"}, ""},  // no file
  };
  // Options and stream are new for each case, so no message carries over into the next comparison.
  for (const Case& c : cases) {
    CheckOptions o;
    MemoryStream err;
    EXPECT_FALSE(parse_check_options(c.args, o, err)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(err.data(), c.err) << ::testing::PrintToString(c.args);
  }
}

TEST(CheckOptionsTest, FieldColumnsFollowTheSplit) {
  // Columns count from 1: "Hub," fills 1 to 4 and the blank is 5, so the number starts at 6. The
  // phone's 13 characters fill 28 to 40, which puts the baud rate at 42 and the first flag at 47.
  const std::string line = "Hub, 500 ,Hub_500,There,Op,1-234-567-500,9600,CM,XA";
  EXPECT_EQ(field_column(line, FIELD_LINE), 1);
  EXPECT_EQ(field_column(line, FIELD_KEYWORD), 1);
  EXPECT_EQ(field_column(line, FIELD_NUMBER), 6);  // after the blank
  EXPECT_EQ(field_column(line, FIELD_PHONE), 28);
  EXPECT_EQ(field_column(line, FIELD_BAUD_RATE), 42);
  EXPECT_EQ(field_column(line, FIELD_FLAGS), 47);
  // Fields missing from a short line stand at its end (trailing blanks aside).
  EXPECT_EQ(field_column(",1,Node  ", FIELD_PHONE), 8);
  // An empty line ends before its first character, so a missing field stands at column 1.
  EXPECT_EQ(field_column("", FIELD_NUMBER), 1);
}

}  // namespace
}  // namespace vx
