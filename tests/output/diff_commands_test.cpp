// The commands the comparison writes for small lists: keep, drop, insert,
// moves, the forced copyright lines, long lines and chunk boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/diff_list.h"
#include "output/diff_support.h"

namespace vx {
namespace {

using test::apply_commands;
using test::diff_commands;
using test::join_lines;

struct CommandCase {
  const char* name;
  std::vector<std::string> old_lines;
  std::vector<std::string> new_lines;
  int capacity;
  int forced;
  std::vector<std::string> expected;  // command lines and inserted lines
};

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, WritesTheCommandsOfTheRules) {
  const CommandCase& c = GetParam();
  std::string old_text = join_lines(c.old_lines);
  std::string new_text = join_lines(c.new_lines);
  std::string body = diff_commands(old_text, new_text, c.capacity, c.forced);
  EXPECT_EQ(body, join_lines(c.expected));
  test::Applied applied = apply_commands(old_text, body);
  ASSERT_TRUE(applied.ok) << applied.error;
  EXPECT_EQ(applied.text, new_text);
}

const std::string LONG(199, 'L');  // longer than the 159 characters lines were once cut at

INSTANTIATE_TEST_SUITE_P(
    Lists, CommandTest,
    ::testing::Values(
        CommandCase{"Identical", {"H", "a", "b", "c"}, {"H", "a", "b", "c"}, 16200, 0, {"C4"}},
        CommandCase{"Appended", {"H", "a", "b"}, {"H", "a", "b", "z"}, 16200, 0, {"C3", "A1", "z"}},
        CommandCase{"MiddleDropped", {"H", "x", "y", "z"}, {"H", "x", "z"}, 16200, 0, {"C2", "D1", "C1"}},
        CommandCase{"HeaderAndOneLineChanged",
                    {"H", "X", "Y", "Z"}, {"H'", "X", "Q", "Z"}, 16200, 0,
                    {"D1", "A1", "H'", "C1", "D1", "A1", "Q", "C1"}},
        CommandCase{"MoveTakesTheShorterDrop",
                    {"A", "B", "C", "D", "E"}, {"A", "C", "D", "E", "B"}, 16200, 0,
                    {"C1", "D1", "C3", "A1", "B"}},
        CommandCase{"MoveTieTakesTheInsert",
                    {"A", "B", "C"}, {"A", "C", "B"}, 16200, 0, {"C1", "A1", "C", "C1", "D1"}},
        CommandCase{"CopyrightLinesSentInFull",
                    {"H1", "c1", "c2", "c3", "r1", "r2"}, {"H2", "c1", "c2", "c3", "r1", "r2"}, 16200, 3,
                    {"D1", "A4", "H2", "c1", "c2", "c3", "D3", "C2"}},
        CommandCase{"NoCopyrightLines",
                    {"H1", "c1", "c2", "c3", "r1", "r2"}, {"H2", "c1", "c2", "c3", "r1", "r2"}, 16200, 0,
                    {"D1", "A1", "H2", "C5"}},
        CommandCase{"LongLineDroppedAsOneLine",
                    {"H", LONG, "Z"}, {"H", "Z"}, 16200, 0, {"C1", "D1", "C1"}},
        CommandCase{"LongLineInsertedAsOneLine",
                    {"H", "Z"}, {"H", LONG, "Z"}, 16200, 0,
                    {"C1", "A1", LONG, "C1"}},
        CommandCase{"RepeatedLinesGrowFromTheEnds",
                    {"x", "x", "x", "y"}, {"x", "x", "y"}, 16200, 0, {"C2", "D1", "C1"}},
        // Chunks of 4 lines: each chunk gets its own commands.
        CommandCase{"TwoChunks", {"a", "b", "c", "d", "e", "f"}, {"a", "b", "c", "d", "e", "f", "g"}, 4, 0,
                    {"C4", "C2", "A1", "g"}},
        // A move across the end of a cut chunk: the new chunk goes on where
        // the walk stopped (at b), the old one after its last line.
        CommandCase{"MoveAtChunkEnd", {"a", "b", "c", "d", "e", "f"}, {"a", "c", "d", "b", "e", "f"}, 4, 0,
                    {"C1", "D1", "C2", "A1", "b", "C2"}},
        // The walk uses up the new chunk before the old one: the old line it
        // did not reach is dropped before the next chunk starts.
        CommandCase{"NewChunkUsedUpFirst", {"b", "c", "a", "x", "y"}, {"a", "b", "c", "x", "y"}, 3, 0,
                    {"A1", "a", "C2", "D1", "C2"}},
        // The previous issue ends while the new list has chunks left: each
        // new chunk is inserted whole.
        CommandCase{"OldListEndsFirst", {"a"}, {"p", "q", "r", "s", "a"}, 2, 0,
                    {"D1", "A2", "p", "q", "A2", "r", "s", "A1", "a"}},
        CommandCase{"NewListEndsFirst", {"p", "q", "r", "s", "a"}, {"a"}, 2, 0,
                    {"D2", "D2", "C1"}},
        CommandCase{"EmptyOld", {}, {"a", "b"}, 16200, 0, {"A2", "a", "b"}},
        CommandCase{"EmptyNew", {"a", "b"}, {}, 16200, 0, {"D2"}}),
    [](const ::testing::TestParamInfo<CommandCase>& case_info) { return std::string(case_info.param.name); });

// A line counts as one line whatever its length, up to the 1,024
// characters of a list line and beyond: kept, dropped and inserted, around
// the 159 characters that lines were once read in.
TEST(DiffCommands, LongLinesCountAsOneLine) {
  for (const std::size_t n : {158u, 159u, 161u, 318u, 1024u, 3000u}) {
    SCOPED_TRACE(n);
    const std::string kept = "K" + std::string(n - 1, 'k');
    const std::string dropped = "D" + std::string(n - 1, 'd');
    const std::string added = "A" + std::string(n - 1, 'a');
    const std::string old_text = join_lines({"H", kept, "m", dropped});
    const std::string new_text = join_lines({"H", kept, added, "m"});
    const std::string body = diff_commands(old_text, new_text);
    EXPECT_EQ(body, join_lines({"C2", "A1", added, "C1", "D1"}));
    test::Applied applied = apply_commands(old_text, body);
    ASSERT_TRUE(applied.ok) << applied.error;
    EXPECT_EQ(applied.text, new_text);
  }
}

TEST(DiffCommands, EqualHashesWithDifferentTextsAreNotKept) {
  // The hash is linear: "ab" and "``" have the same one.
  ASSERT_EQ(line_hash("ab\n"), line_hash("``\n"));
  std::string old_text = join_lines({"H", "ab", "z"});
  std::string new_text = join_lines({"H", "``", "z"});
  EXPECT_EQ(diff_commands(old_text, new_text), join_lines({"C1", "D1", "A1", "``", "C1"}));
}

TEST(DiffCommands, UnterminatedLastLineIsWrittenAfterEveryCommand) {
  // "0," with its line feed and "pr" without one have the same hash, so they
  // are linked; as a copyright line the new one loses its link and is
  // inserted at the end of a chunk that is cut short because the previous
  // issue goes on. The drops that follow must not run into it.
  ASSERT_EQ(line_hash("0,\n"), line_hash("pr"));
  std::string old_text = join_lines({"H", "0,", "x", "y", "z"});
  std::string new_text = "H2\npr";
  std::string body = diff_commands(old_text, new_text, 3, 1);
  EXPECT_EQ(body, "D1\nA1\nH2\nD1\nD3\nA1\npr");
  test::Applied applied = apply_commands(old_text, body);
  ASSERT_TRUE(applied.ok) << applied.error;
  EXPECT_EQ(applied.text, new_text);
}

TEST(DiffCommands, UnterminatedLastLineAfterCopyrightLinesComesLast) {
  // The copyright line a loses its link, so the insert runs on to the last
  // line while H and a of the previous issue are still to be dropped.
  std::string old_text = join_lines({"H", "a", "z"});
  std::string new_text = "H2\na\nq";
  std::string body = diff_commands(old_text, new_text, 16200, 2);
  EXPECT_EQ(body, "D1\nA2\nH2\na\nD2\nA1\nq");
  test::Applied applied = apply_commands(old_text, body);
  ASSERT_TRUE(applied.ok) << applied.error;
  EXPECT_EQ(applied.text, new_text);
}

TEST(DiffCommands, UnterminatedLastLineInTheLastChunkStaysInItsInsert) {
  EXPECT_EQ(diff_commands(join_lines({"a", "b"}), "a\nx\nzz"), "C1\nD1\nA2\nx\nzz");
}

}  // namespace
}  // namespace vx
