#include "merge/merge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/stream.h"
#include "run/fatal.h"
#include "run/run_context.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A run set up for merging: day numbers 077, 070, 063, a fixed clock
// (Wednesday 15 March 2000, 12:00 UTC) and the console captured.
class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VORLIX_NOW", "953121600", 1);
    ::setenv("TZ", "UTC", 1);
    env_ = make_posix_env(&out_, &err_);
    run_ = std::make_unique<vx::Run>(*env_);
    run_->st.day_numbers = {"077", "070", "063", "056"};
    run_->cfg.merge_list = dir_.program("NODELIST");
    run_->cfg.own_address = {1, 123, 0};
    run_->cfg.make_kind = 3;
    run_->cfg.make_number = 123;
  }
  void TearDown() override { ::unsetenv("VORLIX_NOW"); }

  // Runs a merge in which the new segment consists of the given lines.
  std::string merge(const std::vector<std::string>& segment) {
    Stream* out = begin_merge(*run_);
    if (out == nullptr) return "<no merge>";
    out->puts(crlf(segment));
    finish_merge(*run_);
    return dir_.read("NODELIST.999");
  }

  test::TempDir dir_;
  MemoryStream out_, err_;
  std::unique_ptr<Env> env_;
  std::unique_ptr<vx::Run> run_;
};

const char* kHeader = ";A Local NODELIST update for Wednesday, March 15, 2000\r\n";

TEST_F(MergeTest, ReplacesOwnNetBetweenItsNeighbours) {
  dir_.write("NODELIST.070", crlf({";A Old header", "Zone,1,Z1,L,O,1-1-1,9600,", "Region,10,R,L,O,1-1-1,9600,",
                                   "Host,100,H,L,O,1-1-1,9600,", ",1,N,L,O,1-1-1,9600,",
                                   "Host,123,Old,L,O,1-1-1,9600,", ";S comment in old net",
                                   ",7,Old7,L,O,1-1-1,9600,", "Host,124,H,L,O,1-1-1,9600,",
                                   "Zone,2,Z2,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,", ",1,New1,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf({"Zone,1,Z1,L,O,1-1-1,9600,", "Region,10,R,L,O,1-1-1,9600,",
                                    "Host,100,H,L,O,1-1-1,9600,", ",1,N,L,O,1-1-1,9600,",
                                    "Host,123,New,L,O,1-1-1,9600,", ",1,New1,L,O,1-1-1,9600,",
                                    "Host,124,H,L,O,1-1-1,9600,", "Zone,2,Z2,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, MissingNetGoesBeforeTheNextZone) {
  dir_.write("NODELIST.077", crlf({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,100,H,L,O,1-1-1,9600,",
                                   "Host,124,H,L,O,1-1-1,9600,", "Zone,2,Z2,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,100,H,L,O,1-1-1,9600,",
                                    "Host,124,H,L,O,1-1-1,9600,", "Host,123,New,L,O,1-1-1,9600,",
                                    "Zone,2,Z2,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, RegionWithTheOwnNetNumberStaysAfterTheSegment) {
  dir_.write("NODELIST.077", crlf({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Region,123,R,L,O,1-1-1,9600,",
                                   "Host,200,H,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,New,L,O,1-1-1,9600,",
                                    "Region,123,R,L,O,1-1-1,9600,", "Host,200,H,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, HubReplacesItsLinesUpToTheNextHub) {
  run_->cfg.make_kind = 4;
  run_->cfg.make_number = 500;
  dir_.write("NODELIST.077", crlf({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,",
                                   "Hub,500,Old,L,O,1-1-1,9600,", ",501,N,L,O,1-1-1,9600,",
                                   "Hub,600,H6,L,O,1-1-1,9600,", ",601,N,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Hub,500,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,",
                                    "Hub,500,New,L,O,1-1-1,9600,", "Hub,600,H6,L,O,1-1-1,9600,",
                                    ",601,N,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, NodeAtTheEndOfTheList) {
  run_->cfg.make_kind = 5;
  run_->cfg.make_number = 7;
  dir_.write("NODELIST.077", crlf({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,",
                                   ",7,Old,L,O,1-1-1,9600,"}));
  std::string merged = merge({",7,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,",
                                    ",7,New,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, EndOfFileByteBeforeTheSegmentEndsTheCopy) {
  dir_.write("NODELIST.077", crlf({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,100,H,L,O,1-1-1,9600,"}) +
                                 "\x1A" + crlf({"Host,200,After,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf({"Zone,1,Z1,L,O,1-1-1,9600,", "Host,100,H,L,O,1-1-1,9600,",
                                    "Host,123,New,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, UnknownZoneIsTakenFromTheFirstZoneLineOnce) {
  run_->cfg.own_address.zone = 0;
  dir_.write("NODELIST.077", crlf({";A h", "Zone,3,Z3,L,O,1-1-1,9600,", "Host,123,H,L,O,1-1-1,9600,",
                                   "Zone,4,Z4,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(err_.data(), "WARNING - Your Zone is unknown, assuming Zone 3 for merge\n");
  EXPECT_EQ(merged, kHeader + crlf({"Zone,3,Z3,L,O,1-1-1,9600,", "Host,123,New,L,O,1-1-1,9600,",
                                    "Zone,4,Z4,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, UnrecognisedLinesAreCopiedUnchanged) {
  dir_.write("NODELIST.077", crlf({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Bogus,5,x", "",
                                   "Host,123,Old,L,O,1-1-1,9600,", "Host,124,H,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf({"Zone,1,Z1,L,O,1-1-1,9600,", "Bogus,5,x", "",
                                    "Host,123,New,L,O,1-1-1,9600,", "Host,124,H,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, NewestListWithinThreeIssuesIsUsed) {
  dir_.write("NODELIST.063", crlf({";A h", "Zone,1,Old,L,O,1-1-1,9600,"}));
  dir_.write("NODELIST.070", crlf({";A h", "Zone,1,Newer,L,O,1-1-1,9600,"}));
  std::string merged = merge({"Host,123,New,L,O,1-1-1,9600,"});
  EXPECT_EQ(merged, kHeader + crlf({"Zone,1,Newer,L,O,1-1-1,9600,", "Host,123,New,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, NoRecentListMeansNoMerge) {
  dir_.write("NODELIST.056", crlf({";A h"}));
  EXPECT_EQ(begin_merge(*run_), nullptr);
  EXPECT_EQ(err_.data(), "Unable to find distribution file \"" + dir_.program("NODELIST") +
                             "\"\n  less than 3 weeks old.  Processing continues without merging.\n");
  EXPECT_FALSE(dir_.exists("NODELIST.999"));
}

TEST_F(MergeTest, UnknownNetCancelsTheMerge) {
  run_->cfg.own_address.net = 0;
  EXPECT_EQ(begin_merge(*run_), nullptr);
  EXPECT_EQ(err_.data(), "WARNING - Your Net or Region number is unknown, Merge cancled\n");
}

TEST_F(MergeTest, NameWithAnExtensionIsSearchedByDayNumber) {
  run_->cfg.merge_list = dir_.program("ZONE2.TXT");
  dir_.write("ZONE2.077", crlf({";A h", "Zone,1,Z1,L,O,1-1-1,9600,"}));
  Stream* out = begin_merge(*run_);
  ASSERT_NE(out, nullptr);
  finish_merge(*run_);
  EXPECT_EQ(dir_.read("ZONE2.999"), kHeader + crlf({"Zone,1,Z1,L,O,1-1-1,9600,"}));
}

TEST_F(MergeTest, RunEndingEarlyLeavesTheEarlierMergedListInPlace) {
  dir_.write("NODELIST.077", crlf({";A h", "Zone,1,Z1,L,O,1-1-1,9600,", "Host,123,Old,L,O,1-1-1,9600,"}));
  dir_.write("NODELIST.999", "earlier merged list\r\n");
  ASSERT_NE(begin_merge(*run_), nullptr);
  // Were the run to end here (a fatal error in the own data, say), the
  // earlier merged list would still stand.
  EXPECT_EQ(dir_.read("NODELIST.999"), "earlier merged list\r\n");
  finish_merge(*run_);
  EXPECT_FALSE(dir_.exists("NODELIST.99$"));
  EXPECT_NE(dir_.read("NODELIST.999"), "earlier merged list\r\n");
}

}  // namespace
}  // namespace vx
