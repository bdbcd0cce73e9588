// The changes of the list against last week's issue, taken from the
// comparison that makes the difference file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/list_changes.h"
#include "support/run_fixture.h"

namespace vx {
namespace {

// Writes two small issues to disk, lets compare_issues find what differs, and checks the changes
// entry by entry. Each issue gets its own heading with date and day number, so the first lines
// always differ and must not be counted as a change. A missing old issue gives no comparison and
// no failure, while one that cannot be opened gives a failure text. Long results are cut, with the
// rest counted.
class ReportListChanges : public test::RunTest {
 protected:
  void SetUp() override { start(); }

  ListChanges compare(const std::vector<std::string>& old_lines, const std::vector<std::string>& new_lines) {
    dir.write("OLD.338", test::list_with_crc("Friday, December 4, 2026", "338", old_lines));
    dir.write("NEW.$$$", test::list_with_crc("Friday, December 11, 2026", "345", new_lines));
    return compare_issues(*env, dir.program("OLD.338"), dir.program("NEW.$$$"), 2, 93);
  }
};

// The words are indexed by the kind, so their order must match its values: 0 added, 1 removed, 2
// changed. Point 0 means the entry is no point and is left out of the address, giving "2:9301/2"
// against "2:9301/2.1".
std::string describe(const ListChange& c) {
  static const char* const kWords[] = {"added", "removed", "changed"};
  std::string a = std::to_string(c.zone) + ":" + std::to_string(c.net) + "/" + std::to_string(c.node);
  if (c.point != 0) a += "." + std::to_string(c.point);
  return a + " " + kWords[c.kind] + " [" + c.old_line + "] [" + c.new_line + "]";
}

TEST_F(ReportListChanges, EntriesAddedRemovedAndChangedByAddress) {
  const std::string long_flags(150, 'X');  // a line the comparison takes in two pieces
  // Number 1 occurs under the region and under both hosts, so entries can be told apart only by
  // the Host line above them. Node 2 of 9301 differs just in a last character behind the 150
  // flags, and its change must still show both lines whole. The altered comment line must not
  // appear at all.
  const ListChanges c = compare(
      {";S Region 93", "Region,93,R93,Town,Op,1-2-3,300,", ",1,One,Town,Op,1-2-4,300,",
       "Host,9301,N1,Town,Op,1-2-5,300,", ",1,A,Town,Op,1-2-6,300,", ",2,B,Town,Op,1-2-7,300," + long_flags,
       "Point,1,P,Town,Op,1-2-8,300,", "Host,9302,N2,Town,Op,1-2-9,300,", ",1,C,Town,Op,1-3-1,300,"},
      {";S Region 93, new comment", "Region,93,R93,Town,Op,1-2-3,300,", ",1,One,Town,Op,1-2-4,300,",
       "Host,9301,N1,Town,Op,1-2-5,300,", ",1,A,Town,Op,1-2-6,300,", ",2,B,Town,Op,1-2-7,300," + long_flags + "Y",
       "Point,1,P,Town,Op,1-2-8,9600,", "Host,9302,N2,Town,Op,1-2-9,300,", ",3,D,Town,Op,1-3-2,300,"});
  ASSERT_TRUE(c.compared);
  std::vector<std::string> got;
  for (const ListChange& change : c.changes) got.push_back(describe(change));
  // Node 1 gives way to node 3 in the same place, yet that is one removal and one addition, since
  // entries are matched by address and not by position.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "2:9301/2 changed [,2,B,Town,Op,1-2-7,300," + long_flags + "] [,2,B,Town,Op,1-2-7,300," +
                         long_flags + "Y]",
                     "2:9301/2.1 changed [Point,1,P,Town,Op,1-2-8,300,] [Point,1,P,Town,Op,1-2-8,9600,]",
                     "2:9302/1 removed [,1,C,Town,Op,1-3-1,300,] []",
                     "2:9302/3 added [] [,3,D,Town,Op,1-3-2,300,]",
                 }));
  EXPECT_EQ(c.omitted, 0u);
}

TEST_F(ReportListChanges, SameEntriesNoChangeAndNoPreviousIssueNoComparison) {
  const std::vector<std::string> lines = {"Host,9301,N1,Town,Op,1-2-5,300,", ",1,A,Town,Op,1-2-6,300,"};
  const ListChanges same = compare(lines, lines);
  EXPECT_TRUE(same.compared);
  EXPECT_TRUE(same.changes.empty());

  // NEW.$$$ is still there from the comparison above, so only the old issue is missing.
  const ListChanges none = compare_issues(*env, dir.program("MISSING.338"), dir.program("NEW.$$$"), 2, 93);
  EXPECT_FALSE(none.compared);
  EXPECT_EQ(none.failure, "");  // no issue last week is no failure
}

// Last week's issue is there but cannot be read: no comparison, and a
// failure that says why (the page would show a week without changes).
TEST_F(ReportListChanges, AnIssueThatCannotBeReadIsAFailureNotAWeekWithoutChanges) {
  const std::vector<std::string> lines = {"Host,9301,N1,Town,Op,1-2-5,300,"};
  // The name exists but cannot be opened as a file, which sets this case apart from a missing
  // issue.
  dir.mkdir("OLD.338");  // a directory where the issue should be
  dir.write("NEW.$$$", test::list_with_crc("Friday, December 11, 2026", "345", lines));
  const ListChanges broken = compare_issues(*env, dir.program("OLD.338"), dir.program("NEW.$$$"), 2, 93);
  EXPECT_FALSE(broken.compared);
  EXPECT_NE(broken.failure.find("Unable to open \"" + dir.host("OLD.338") + "\""), std::string::npos)
      << broken.failure;
}

TEST_F(ReportListChanges, AVeryLongChangeIsCut) {
  std::vector<std::string> added;
  for (int n = 1; n <= 1005; ++n) added.push_back("," + std::to_string(n) + ",S,Town,Op,1-2-3,300,");
  const ListChanges c = compare({"Host,9301,N1,Town,Op,1-2-5,300,"}, added);
  // The list stops at the limit and the remainder is only counted, so the two together always give
  // the full 1006.
  EXPECT_EQ(c.changes.size(), kMaxListChanges);
  EXPECT_EQ(c.omitted, 1006u - kMaxListChanges);  // 1005 added, the host line removed
}

}  // namespace
}  // namespace vx
