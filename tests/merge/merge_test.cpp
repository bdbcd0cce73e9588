#include "merge/merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal.h"
#include "support/run_fixture.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::crlf_lines;

// A run set up for merging: day numbers 077, 070, 063, a fixed clock
// (Wednesday 15 March 2000, 12:00 UTC) and the console captured.
class MergeTest : public test::RunTest {
 protected:
  // The base is a merge for net 123 in zone 1; hub and node tests change the kind to 4 or 5 and
  // set their own number. Day numbers run from newest to oldest. The fourth, 056, is there to be
  // too old.
  void SetUp() override {
    start();
    run->st.day_numbers = {"077", "070", "063", "056"};
    run->cfg.merge_list = dir.program("NODELIST");
    run->cfg.own_address = {1, 123, 0};
    run->cfg.make_kind = 3;
    run->cfg.make_number = 123;
  }

  // Runs a merge in which the new segment consists of the given lines.
  std::string merge(const std::vector<std::string>& segment) {
    Stream* list = or_abort(begin_merge(run->env, run->cfg, run->st.day_numbers, run->merge));
    if (list == nullptr) return "<no merge>";
    EXPECT_TRUE(list->puts(crlf_lines(segment)));
    or_abort(finish_merge(run->env, run->merge));
    return dir.read("NODELIST.999");
  }

  // 953121600 is 11031 days of 86400 seconds plus 43200, which is noon. As a member it is set
  // before SetUp runs and lasts until the fixture is destroyed.
  test::ScopedEnvVar now_{"VORLIX_NOW", "953121600"};
};

// The merged list gets this new first line, and the ;A line at the top of the old list is dropped.
const char* kHeader = ";A Local NODELIST update for Wednesday, March 15, 2000\r\n";

// The old net runs from its Host line up to the next Host, so the comment and node 7 inside it go
// as well: three lines out, two in. With no 077 file present, the 070 list is used.
TEST_F(MergeTest, ReplacesOwnNetBetweenItsNeighbours) {
  dir.write("NODELIST.070",
            crlf_lines({";A Old header", "Zone,1,Z1,L,O,1-1-1,9600,", "Region,10,R,L,O,1-1-1,9600,",
                        "Host,100,H,L,O,1-1-1,9600,", ",1,N,L,O,1-1-1,9600,", "Host,123,Old,L,O,1-1-1,9600,",
                        ";S comment in old net", ",7,Old7,L,O,1-1-1,9600,", "Host,124,H,L,O,1-1-1,9600,",
                        "Zone,2,Z2,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,", ",1,New1,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf_lines({"Zone,1,Z1,L,O,1-1-1,9600,", "Region,10,R,L,O,1-1-1,9600,",
                                          "Host,100,H,L,O,1-1-1,9600,", ",1,N,L,O,1-1-1,9600,",
                                          "Host,123,New,L,O,1-1-1,9600,", ",1,New1,L,O,1-1-1,9600,",
                                          "Host,124,H,L,O,1-1-1,9600,", "Zone,2,Z2,L,O,1-1-1,9600,"}));
}

// Numbers are not sorted: Host,124 does not stop the search for 123. The place is settled when
// Zone,2 ends the own zone, so the segment comes after 124.
TEST_F(MergeTest, MissingNetGoesBeforeTheNextZone) {
  dir.write("NODELIST.077", crlf_lines({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,100,H,L,O,1-1-1,9600,",
                                        "Host,124,H,L,O,1-1-1,9600,", "Zone,2,Z2,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf_lines({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,100,H,L,O,1-1-1,9600,",
                                          "Host,124,H,L,O,1-1-1,9600,", "Host,123,New,L,O,1-1-1,9600,",
                                          "Zone,2,Z2,L,O,1-1-1,9600,"}));
}

// A region line with number 123 marks the place but is not the net being replaced, so it is kept
// and the segment goes in front of it.
TEST_F(MergeTest, RegionWithTheOwnNetNumberStaysAfterTheSegment) {
  dir.write("NODELIST.077", crlf_lines({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Region,123,R,L,O,1-1-1,9600,",
                                        "Host,200,H,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf_lines({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,New,L,O,1-1-1,9600,",
                                          "Region,123,R,L,O,1-1-1,9600,", "Host,200,H,L,O,1-1-1,9600,"}));
}

// For a hub, the replaced part is Hub,500 with its node 501. Hub,600 ends it, and node 601 behind
// that stays.
TEST_F(MergeTest, HubReplacesItsLinesUpToTheNextHub) {
  run->cfg.make_kind = 4;
  run->cfg.make_number = 500;
  dir.write("NODELIST.077", crlf_lines({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,",
                                        "Hub,500,Old,L,O,1-1-1,9600,", ",501,N,L,O,1-1-1,9600,",
                                        "Hub,600,H6,L,O,1-1-1,9600,", ",601,N,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Hub,500,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf_lines({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,",
                                          "Hub,500,New,L,O,1-1-1,9600,", "Hub,600,H6,L,O,1-1-1,9600,",
                                          ",601,N,L,O,1-1-1,9600,"}));
}

// The replaced line is the last one, so the end of the file has to close the old part; no later
// line does.
TEST_F(MergeTest, NodeAtTheEndOfTheList) {
  run->cfg.make_kind = 5;
  run->cfg.make_number = 7;
  dir.write("NODELIST.077",
            crlf_lines({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,", ",7,Old,L,O,1-1-1,9600,"}));
  std::string merged = merge({",7,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf_lines({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,",
                                          ",7,New,L,O,1-1-1,9600,"}));
}

// The byte 0x1A ends a text file, so Host,200 behind it is never seen and the byte itself is not
// copied. Since net 123 had not turned up by then, the segment is added at the end.
TEST_F(MergeTest, EndOfFileByteBeforeTheSegmentEndsTheCopy) {
  dir.write("NODELIST.077", crlf_lines({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,100,H,L,O,1-1-1,9600,"}) + "\x1A" +
                                crlf_lines({"Host,200,After,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf_lines({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,100,H,L,O,1-1-1,9600,",
                                          "Host,123,New,L,O,1-1-1,9600,"}));
}

// Zone 0 stands for unknown. Zone,3 is adopted, and Zone,4 must neither replace it nor warn again,
// which the comparison of the whole error text would show.
TEST_F(MergeTest, UnknownZoneIsTakenFromTheFirstZoneLineOnce) {
  run->cfg.own_address.zone = 0;
  dir.write("NODELIST.077", crlf_lines({";A h", "Zone,3,Z3,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,",
                                        "Zone,4,Z4,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(err.data(), "WARNING - Your Zone is unknown, assuming Zone 3 for merge\n");
  EXPECT_EQ(merged, kHeader + crlf_lines({"Zone,3,Z3,L,O,1-1-1,9600,", "Host,123,New,L,O,1-1-1,9600,",
                                          "Zone,4,Z4,L,O,1-1-1,9600,"}));
}

// Neither the unknown keyword nor the empty line counts as a boundary; both pass through in their
// old position.
TEST_F(MergeTest, UnrecognisedLinesAreCopiedUnchanged) {
  dir.write("NODELIST.077", crlf_lines({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Bogus,5,x", "",
                                        "Host,123,Old,L,O,1-1-1,9600,", "Host,124,H,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf_lines({"Zone,1,Z1,L,O,1-1-1,9600,", "Bogus,5,x", "", "Host,123,New,L,O,1-1-1,9600,",
                                          "Host,124,H,L,O,1-1-1,9600,"}));
}

// 070 comes before 063 in the day numbers, so it wins. The list has no net 123 and no further
// zone, which puts the segment at the end.
TEST_F(MergeTest, NewestListWithinThreeIssuesIsUsed) {
  dir.write("NODELIST.063", crlf_lines({";A h", "Zone,1,Old,L,O,1-1-1,9600,"}));
  dir.write("NODELIST.070", crlf_lines({";A h", "Zone,1,Newer,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf_lines({"Zone,1,Newer,L,O,1-1-1,9600,", "Host,123,New,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, NoRecentListMeansNoMerge) {
  dir.write("NODELIST.056", crlf_lines({";A h"}));
  EXPECT_EQ(or_abort(begin_merge(run->env, run->cfg, run->st.day_numbers, run->merge)), nullptr);
  EXPECT_EQ(err.data(), "Unable to find distribution file \"" + dir.host("NODELIST") +
                            "\"\n  less than 3 weeks old.  Processing continues without merging.\n");
  EXPECT_FALSE(dir.exists("NODELIST.999"));
}

TEST_F(MergeTest, UnknownNetCancelsTheMerge) {
  run->cfg.own_address.net = 0;
  EXPECT_EQ(or_abort(begin_merge(run->env, run->cfg, run->st.day_numbers, run->merge)), nullptr);
  EXPECT_EQ(err.data(), "WARNING - Your Net or Region number is unknown, Merge cancled\n");
}

TEST_F(MergeTest, NameWithAnExtensionIsSearchedByDayNumber) {
  run->cfg.merge_list = dir.program("ZONE2.TXT");
  dir.write("ZONE2.077", crlf_lines({";A h", "Zone,1,Z1,L,O,1-1-1,9600,"}));
  Stream* list = or_abort(begin_merge(run->env, run->cfg, run->st.day_numbers, run->merge));
  ASSERT_NE(list, nullptr);
  or_abort(finish_merge(run->env, run->merge));
  EXPECT_EQ(dir.read("ZONE2.999"), kHeader + crlf_lines({"Zone,1,Z1,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, RunEndingEarlyLeavesTheEarlierMergedListInPlace) {
  dir.write("NODELIST.077", crlf_lines({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,Old,L,O,1-1-1,9600,"}));
  dir.write("NODELIST.999", "earlier merged list\r\n");
  ASSERT_NE(or_abort(begin_merge(run->env, run->cfg, run->st.day_numbers, run->merge)), nullptr);
  // Were the run to end here (a fatal error in the own data, say), the
  // earlier merged list would still stand.
  EXPECT_EQ(dir.read("NODELIST.999"), "earlier merged list\r\n");
  or_abort(finish_merge(run->env, run->merge));
  EXPECT_FALSE(dir.exists("~NODELIST.999~"));
  EXPECT_NE(dir.read("NODELIST.999"), "earlier merged list\r\n");
}

}  // namespace
}  // namespace vx
