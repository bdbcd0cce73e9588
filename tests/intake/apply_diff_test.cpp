// Applying difference files: the command reader over a base list, the CRC
// verification of the rebuilt list, and the search for the base issue when a
// difference file arrives in a receiving directory.
#include "intake/apply_diff.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "intake/receive.h"
#include "intake_fixture.h"
#include "core/fatal.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::crlf_lines;
using test::diff_against;
using test::first_line;
using test::IntakeTest;
using test::kNewLines;
using test::kOldLines;
using test::make_list;

// Runs the reader over base and diff: the lines it yields, then its last
// result (the regular end, an error) as "<end>" or "<error>".
std::vector<std::string> read_new_lines(const std::string& base, const std::string& diff) {
  MemoryStream b(StreamMode::Text, base);
  MemoryStream d(StreamMode::Text, diff);
  DifferenceApplier a;
  std::vector<std::string> lines;
  DiffStep r = next_difference_line(a, true, b, d);
  while (r == DiffStep::kLine) {
    lines.emplace_back(a.line);
    r = next_difference_line(a, false, b, d);
  }
  lines.emplace_back(r == DiffStep::kEnd ? "<end>" : "<error>");
  return lines;
}

using Lines = std::vector<std::string>;

TEST(NextDifferenceLine, RunsTheCommandsOverTheBase) {
  const std::string base = "H\nX\nY\nZ\n";
  struct Case {
    const char* name;
    std::string diff;
    Lines expected;
  };
  const Case cases[] = {
      {"example", "H\nD1\nA1\nH'\nC1\nD1\nA1\nQ\nC1\n", {"H'\n", "X\n", "Q\n", "Z\n", "<end>"}},
      {"CR LF lines", "H\r\nC4\r\n", {"H\n", "X\n", "Y\n", "Z\n", "<end>"}},
      {"zero counts pass", "H\nC0\nA0\nD0\nD\nC2\n", {"H\n", "X\n", "<end>"}},
      {"only the reference line", "H\n", {"<end>"}},
      {"empty difference file", "", {"<error>"}},
      {"lower-case command", "H\nc4\n", {"<error>"}},
      {"unknown command", "H\nX1\n", {"<error>"}},
      {"blank command line", "H\n\nC1\n", {"<error>"}},
      {"negative copy", "H\nC-5\n", {"<error>"}},
      {"negative add", "H\nA-1\nx\n", {"<error>"}},
      {"negative drop", "H\nC1\nD-3\nC3\n", {"H\n", "<error>"}},
      {"copy past the base", "H\nC5\n", {"H\n", "X\n", "Y\n", "Z\n", "<error>"}},
      {"huge add", "H\nD4\nA999999999\nnew\n", {"new\n", "<error>"}},
      {"huge drop", "H\nC1\nD99999999999999999999\nA1\nx\n", {"H\n", "<error>"}},
      {"count beyond int", "H\nC99999999999999999999999999\n", {"H\n", "X\n", "Y\n", "Z\n", "<error>"}},
      // The first dropped line must be the reference line.
      {"reference differs", "Other\nD1\nA1\nH'\nC3\n", {"<error>"}},
      // The check is made only for a D that the first line passes over.
      {"reference after an add", "Other\nA1\nH'\nD1\nC3\n", {"H'\n", "X\n", "Y\n", "Z\n", "<end>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_new_lines(base, c.diff), c.expected);
  }
}

TEST(NextDifferenceLine, LongLinesAreReadWhole) {
  const std::string long_line = std::string(1024, 'x') + "\n";
  EXPECT_EQ(read_new_lines("H\n" + long_line, "H\nC2\n"), (Lines{"H\n", long_line, "<end>"}));
  EXPECT_EQ(read_new_lines("H\n", "H\nC1\nA1\n" + long_line), (Lines{"H\n", long_line, "<end>"}));
  // A line beyond any list line's length makes the difference file unusable.
  const std::string endless = std::string(kDiffLineLimit + 1, 'x') + "\n";
  EXPECT_EQ(read_new_lines("H\n", "H\nC1\nA1\n" + endless), (Lines{"H\n", "<error>"}));
  EXPECT_EQ(read_new_lines("H\n" + endless, "H\nC2\n"), (Lines{"H\n", "<error>"}));
  EXPECT_EQ(read_new_lines("H\n", endless), Lines{"<error>"});
}

class ApplyDifferenceFileTest : public IntakeTest {
 protected:
  bool apply(const std::string& base, const std::string& diff) {
    dir.write("UPDATE/BASE.070", base);
    dir.write("UPLOADS/NET5.D77", diff);
    Status why;
    auto input = env->open(dir.program("UPDATE/BASE.070"), Access::Read, StreamMode::Text, why);
    EXPECT_NE(input, nullptr);
    return or_abort(apply_difference_file(run->env, std::move(input), dir.program("UPLOADS/NET5.D77"),
                                          dir.program("UPLOADS/NET5.077")));
  }
  const std::string old_list = make_list("070", kOldLines);
  const std::string new_list = make_list("077", kNewLines);
};

TEST_F(ApplyDifferenceFileTest, RebuildsTheListWithCrLfAndEndOfFileByte) {
  ASSERT_TRUE(apply(old_list, diff_against(old_list, new_list)));
  EXPECT_EQ(dir.read("UPLOADS/NET5.077"), new_list);
}

TEST_F(ApplyDifferenceFileTest, UnverifiedResultsAreDeleted) {
  const std::string good = diff_against(old_list, new_list);
  std::string header = first_line(new_list);
  struct Case {
    const char* name;
    std::string diff;
  };
  auto with_header = [&](const std::string& h) {
    return crlf_lines({first_line(old_list), "D1", "A1", h, "C2", "D1", "A1", kNewLines[2]});
  };
  const std::string crc = header.substr(header.rfind(' ') + 1);
  const Case cases[] = {
      {"other line", crlf_lines({first_line(old_list), "D1", "A1", header, "C3"})},
      {"header without blank", with_header("Header:" + crc)},
      {"CRC text beyond 16 bits", with_header(header.substr(0, header.rfind(' ') + 1) +
                                              std::to_string(std::stoi(crc) + 65536))},
      {"CRC text with a sign", with_header(header.substr(0, header.rfind(' ') + 1) + "+" + crc)},
      {"only the reference line", crlf_lines({first_line(old_list)})},
      {"lower-case command", crlf_lines({first_line(old_list), "d1", "a1", header, "c2", "d1", "a1", kNewLines[2]})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(apply(old_list, c.diff));
    EXPECT_FALSE(dir.exists("UPLOADS/NET5.077"));
  }
}

TEST_F(ApplyDifferenceFileTest, FirstDropOfAnotherReferenceLineIsRefused) {
  // The same lines under another header: without the reference check the
  // result would verify.
  std::vector<std::string> other = kOldLines;
  std::string other_base = ";A Other header : 00000\r\n" + crlf_lines(other) + "\x1A";
  EXPECT_FALSE(apply(other_base, diff_against(old_list, new_list)));
  EXPECT_FALSE(dir.exists("UPLOADS/NET5.077"));
}

// A difference file counted in whole lines, as every maker of difference
// files counts them, over lines around the 159 characters that lines were
// once read in and up to the 1,024 characters of a list line: kept from the
// base, dropped and inserted.
TEST_F(ApplyDifferenceFileTest, LongLinesCountAsOneLine) {
  for (const std::size_t n : {158u, 159u, 161u, 169u, 318u, 1024u}) {
    SCOPED_TRACE(n);
    const std::string kept = ";S " + std::string(n - 3, 'k');
    const std::string dropped = ";S " + std::string(n - 3, 'd');
    const std::string added = ";S " + std::string(n - 3, 'a');
    const std::string old_l = make_list("070", {kOldLines[0], kept, dropped, kOldLines[1]});
    const std::string new_l = make_list("077", {kOldLines[0], kept, added, kOldLines[1]});
    const std::string diff =
        crlf_lines({first_line(old_l), "D1", "A1", first_line(new_l), "C2", "D1", "A1", added, "C1"});
    ASSERT_TRUE(apply(old_l, diff));
    EXPECT_EQ(dir.read("UPLOADS/NET5.077"), new_l);
  }
}

// A difference file that counts a line of more than 159 characters as
// several (as this program's own files once did) does not rebuild the list:
// the CRC check refuses it, and the submitter is asked for the full file.
TEST_F(ApplyDifferenceFileTest, LinesCountedInPiecesAreRefused) {
  const std::string long_line = ";S " + std::string(400, 'L');
  const std::string old_l = make_list("070", {kOldLines[0], long_line, kOldLines[1], kOldLines[2]});
  const std::string new_l = make_list("077", {kOldLines[0], long_line, kOldLines[2]});
  // The long line kept as its three pieces of 159 characters, then node 1
  // dropped.
  const std::string diff = crlf_lines({first_line(old_l), "D1", "A1", first_line(new_l), "C4", "D1", "C1"});
  EXPECT_FALSE(apply(old_l, diff));
  EXPECT_FALSE(dir.exists("UPLOADS/NET5.077"));
  // Counted in whole lines, it applies.
  EXPECT_TRUE(apply(old_l, crlf_lines({first_line(old_l), "D1", "A1", first_line(new_l), "C2", "D1", "C1"})));
  EXPECT_EQ(dir.read("UPLOADS/NET5.077"), new_l);
}

TEST_F(ApplyDifferenceFileTest, MissingDifferenceFileEndsTheRun) {
  dir.write("UPDATE/BASE.070", old_list);
  Status why;
  auto input = env->open(dir.program("UPDATE/BASE.070"), Access::Read, StreamMode::Text, why);
  try {
    or_abort(apply_difference_file(run->env, std::move(input), dir.program("UPLOADS/NONE.D77"),
                                   dir.program("UPLOADS/NET5.077")));
    FAIL() << "no abort";
  } catch (const FatalAbort& a) {
    EXPECT_EQ(a.code, 254);
    EXPECT_EQ(a.message, dir.shown("Unable to open " + dir.program("UPLOADS/NONE.D77") + " for input"));
  }
  EXPECT_FALSE(dir.exists("UPLOADS/NET5.077"));
}

// A difference file arriving in a receiving directory.
class ReceivedDifferenceTest : public ApplyDifferenceFileTest {
 protected:
  void SetUp() override {
    ApplyDifferenceFileTest::SetUp();
    enable_messages();
  }
  int find_net5(bool received_only = false) {
    input.reset();
    found.clear();
    return search_for(input, "NET5", found, SOURCE_NONE, received_only);
  }
  std::string content() {
    std::string text;
    for (int c = input->getc(); c >= 0; c = input->getc()) text.push_back(static_cast<char>(c));
    return text;
  }
  std::unique_ptr<Stream> input;
  std::string found;
};

TEST_F(ReceivedDifferenceTest, AppliedAgainstLastWeeksMasterCopy) {
  dir.write("MASTER/NET5.070", old_list);
  dir.write("UPLOADS/net5.d77", diff_against(old_list, new_list));
  ASSERT_EQ(find_net5(), SOURCE_UPLOADS);
  const std::string up = run->cfg.uploads_dir;
  // Both copies of 070 are tried, and 063.
  const std::string kNoBase = "No kept issue begins with its first line (tried NET5.070, NET5.063)";
  EXPECT_EQ(out.data(), dir.shown("Attempting to apply difference file \"" + up + "\\net5.d77\"\n"));
  EXPECT_FALSE(dir.exists("UPLOADS/net5.d77"));
  EXPECT_EQ(dir.read("UPLOADS/NET5.077"), new_list);
  EXPECT_EQ(found, up + "\\NET5.077");
  EXPECT_EQ(run->st.current_file_name, "NET5.077");
  EXPECT_EQ(content().substr(0, first_line(new_list).size()), first_line(new_list));
  EXPECT_EQ(dir.read("MASTER/NET5.070"), old_list);
  EXPECT_FALSE(message_exists(1));
}

// Every candidate is tried in order (update copy, then master copy; N0, N1,
// N2): only the last one, master N2, is the right base.
TEST_F(ReceivedDifferenceTest, EveryCandidateIsTriedUntilOneVerifies) {
  const std::string wrong = make_list("063", {"Host,123,Wrong,Town,Op,1-2-3,300,"});
  for (const char* name : {"UPDATE/NET5.077", "UPDATE/NET5.070", "UPDATE/NET5.063", "MASTER/NET5.077",
                           "MASTER/NET5.070"}) {
    dir.write(name, wrong);
  }
  dir.write("MASTER/NET5.063", old_list);
  dir.write("MAILFILES/NET5.D77", diff_against(old_list, new_list));
  ASSERT_EQ(find_net5(), SOURCE_MAILFILES);
  EXPECT_EQ(dir.read("MAILFILES/NET5.077"), new_list);
  EXPECT_FALSE(dir.exists("MAILFILES/NET5.D77"));
}

TEST_F(ReceivedDifferenceTest, NoVerifiedResultAsksForTheFullFile) {
  const std::string wrong = make_list("070", {"Host,123,Wrong,Town,Op,1-2-3,300,"});
  dir.write("UPDATE/NET5.070", wrong);
  dir.write("MASTER/NET5.070", wrong);
  dir.write("MASTER/NET5.063", wrong);
  const std::string diff = diff_against(old_list, new_list);
  dir.write("UPLOADS/NET5.D77", diff);
  EXPECT_EQ(find_net5(true), SOURCE_NONE);
  const std::string up = run->cfg.uploads_dir;
  // Both copies of 070 are tried, and 063.
  const std::string kNoBase = "No kept issue begins with its first line (tried NET5.070, NET5.063)";
  EXPECT_EQ(out.data(), dir.shown("Attempting to apply difference file \"" + up + "\\NET5.D77\"\n" +
                                  "Unable to apply difference file \"" + up + "\\NET5.D77\".  " + kNoBase + ".\n" +
                                  "Error report 1.MSG to 1:123/500\n" + "Moving \"" + up +
                                  "\\NET5.D77\" to \"" + run->cfg.badfiles_dir + "\\NET5.D77\"\n"));
  // Filed with the rejected files, never deleted; the run says so.
  EXPECT_FALSE(dir.exists("UPLOADS/NET5.D77"));
  EXPECT_EQ(dir.read("BAD/NET5.D77"), diff);
  EXPECT_EQ(set_aside, Severity::kRejected);
  EXPECT_FALSE(dir.exists("UPLOADS/NET5.077"));
  EXPECT_EQ(names_in("UPLOADS"), std::set<std::string>{});
  EXPECT_EQ(run->st.current_file_name, "NET5.D77");
  EXPECT_EQ(message_body(1),
            "Unable to apply difference file \"NET5.D77\".  Please submit your full update file.\r\n" + kNoBase +
                ".\r\n" + std::string(1, '\0'));
  EXPECT_EQ(dir.read("MASTER/NET5.063"), wrong);
}

TEST_F(ReceivedDifferenceTest, NoBaseAtAllFailsTheSameWay) {
  dir.write("UPLOADS/NET5.D77", diff_against(old_list, new_list));
  EXPECT_EQ(find_net5(), SOURCE_NONE);
  EXPECT_FALSE(dir.exists("UPLOADS/NET5.D77"));
  EXPECT_TRUE(dir.exists("BAD/NET5.D77"));
  EXPECT_TRUE(message_exists(1));
}

// Difference files with absurd contents fail without harm: each is filed as
// bad as it came, and the search goes on to the master copy. (One at a
// time: of several uploads for a line only the newest is tried.)
TEST_F(ReceivedDifferenceTest, AbsurdDifferenceFilesFailCleanly) {
  dir.write("MASTER/NET5.070", old_list);
  const std::string ref = first_line(old_list);
  const std::vector<std::string> diffs = {
      crlf_lines({ref, "A999999999", "x"}),
      crlf_lines({ref, "C-5"}),
      crlf_lines({ref, "D99999999999999999999999"}),
      crlf_lines({ref, "D1", "A1", first_line(new_list), "C2147483647"}),
      std::string(100000, '\0'),
      ref + "\r\n" + std::string(5000, 'A'),
  };
  for (std::size_t i = 0; i < diffs.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string name = "NET5.D" + std::to_string(10 + i);
    dir.write("UPLOADS/" + name, diffs[i]);
    EXPECT_EQ(find_net5(), SOURCE_MASTER);
    EXPECT_FALSE(dir.exists("UPLOADS/" + name));
    EXPECT_EQ(dir.read("BAD/" + name), diffs[i]);
  }
  EXPECT_FALSE(dir.exists("UPLOADS/NET5.077"));
  EXPECT_EQ(dir.read("MASTER/NET5.070"), old_list);
}

}  // namespace
}  // namespace vx
