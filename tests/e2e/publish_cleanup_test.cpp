// The end of a publishing run through the real binary: the clean-up of old
// generations in the output directory, with and without CLEANUP, and a list
// that did not change.
#include "e2e/publish_fixture.h"

namespace vx::publish_e2e {
namespace {

// The difference files and archives of the three earlier issues (070, 063,
// 056) that the clean-up removes when OUTDIFF is NODEDIFF.
const std::vector<std::string> kOldGenerations = {
    "NODEDIFF.070", "NODEDIFF.A70", "NODELIST.D70", "NODELIST.A70", "NODELIST.AD0",  //
    "NODEDIFF.063", "NODEDIFF.A63", "NODELIST.D63", "NODELIST.A63", "NODELIST.AD3",  //
    "NODEDIFF.056", "NODEDIFF.A56", "NODELIST.D56", "NODELIST.A56", "NODELIST.AD6",
};
// Files that no clean-up touches: an issue older than the three, this
// issue's own difference file, other names.
const std::vector<std::string> kKept = {"NODELIST.056", "NODEDIFF.049", "NODELIST.A49", "NODELIST.D49",
                                        "NODELIST.AD9", "NODELIST.D77", "NODELIST.TXT", "NODEDIFFX.A70"};

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

void plant(const PublishTree& tree, const std::vector<std::string>& names) {
  for (const auto& name : names) tree.dir.write("OUT/" + name, "old " + name + "\r\n");
}

TEST(PublishCleanup, RemovesExactlyThePreviousGenerationsDifferenceFilesAndArchives) {
  PublishTree tree;
  plant(tree, kOldGenerations);
  plant(tree, kKept);
  plant(tree, {"NODELIST.063"});
  const auto result = tree.run("CLEANUP\nOUTDIFF NODEDIFF\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  // The list of two issues back goes before the difference file is made;
  // last week's list stays as the base of the next difference file.
  std::vector<std::string> expected = kKept;
  expected.insert(expected.end(), {"NODELIST.070", "NODELIST.077", "NODELIST.A77", "NODEDIFF.A77"});
  EXPECT_EQ(tree.out_names(), sorted(expected));
  for (const auto& name : kKept) EXPECT_EQ(tree.out(name), "old " + name + "\r\n") << name;
  EXPECT_EQ(tree.out("NODELIST.070"), list_file(kHeader070, last_week_body()));
}

TEST(PublishCleanup, WithoutOutdiffOnlyTheFilesNamedAfterTheListGo) {
  PublishTree tree;
  plant(tree, kOldGenerations);
  const auto result = tree.run("CLEANUP\nTHRESHOLD 100\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(tree.out_names(), sorted({"NODEDIFF.070", "NODEDIFF.A70", "NODEDIFF.063", "NODEDIFF.A63",
                                      "NODEDIFF.056", "NODEDIFF.A56", "NODELIST.070", "NODELIST.077",
                                      "NODELIST.AD7"}));
}

TEST(PublishCleanup, NothingIsRemovedWithoutCleanup) {
  PublishTree tree;
  plant(tree, kOldGenerations);
  plant(tree, kKept);
  plant(tree, {"NODELIST.063"});
  const auto result = tree.run("OUTDIFF NODEDIFF\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // Only the list of two issues back is gone, as in every publishing run.
  std::vector<std::string> expected = kKept;
  expected.insert(expected.end(), kOldGenerations.begin(), kOldGenerations.end());
  expected.insert(expected.end(), {"NODELIST.070", "NODELIST.077", "NODELIST.A77", "NODEDIFF.A77"});
  EXPECT_EQ(tree.out_names(), sorted(expected));
}

TEST(PublishCleanup, AnOutputNameWithExtensionIsNeitherGenerationNorCleanedUp) {
  PublishTree tree;
  plant(tree, kOldGenerations);
  tree.dir.write("OUT/NODELIST.TXT", "last week's list\r\n");
  const std::string control_extra = "CLEANUP\nOUTDIFF NODEDIFF\nTHRESHOLD 100\nSUBMIT 10/0\n";
  // The name with an extension replaces the OUTFILE of the base statements.
  const auto result = tree.run(control_extra + "OUTFILE NODELIST.TXT\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, e2e::host_paths("Begin processing NODELIST.TXT -- 12:00, Wednesday, March 15, 2000\n\n"
                                        "File attach 1.MSG to 1:10/0\n"
                        "\nSending \"C:\\OUT\\NODELIST.TXT\" to 10/0\n\nCRC = " +
                            crc5(this_week_body()) + "\n\n", tree.dir.path().string()));
  std::vector<std::string> expected = kOldGenerations;
  expected.insert(expected.end(), {"NODELIST.070", "NODELIST.TXT"});
  EXPECT_EQ(tree.out_names(), sorted(expected));
  EXPECT_EQ(tree.out("NODELIST.TXT"), list_file(kHeader077, this_week_body()));
  EXPECT_EQ(tree.dir.read("NLBATCH.BAT"), "tools\\UPDNL.BAT C:\\OUT\\NODELIST.TXT no-diff 0 7 7 0 7 0\r\n");
}

TEST(PublishUnchanged, NotPublishedButCleanedUp) {
  PublishTree tree;
  // Last week's issue holds the same lines; only its header date differs.
  const std::string last_week = list_file(kHeader070, this_week_body());
  tree.dir.write("OUT/NODELIST.070", last_week);
  plant(tree, kOldGenerations);
  plant(tree, {"NODELIST.063", "NODELIST.056"});
  const auto result = tree.run("CLEANUP\nTHRESHOLD 100\nSUBMIT 10/0\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, e2e::host_paths(kBegin + "Unchanged output file will NOT be submitted.\n\nCRC = " +
                            crc5(this_week_body()) + "\n\n", tree.dir.path().string()));

  // Last week's file becomes this issue, the one before it goes, and the
  // clean-up removes the files named after the list (no OUTDIFF here).
  EXPECT_EQ(tree.out_names(), sorted({"NODEDIFF.070", "NODEDIFF.A70", "NODEDIFF.063", "NODEDIFF.A63",
                                      "NODEDIFF.056", "NODEDIFF.A56", "NODELIST.056", "NODELIST.077"}));
  EXPECT_EQ(tree.out("NODELIST.077"), last_week);
  EXPECT_FALSE(tree.dir.exists("NLBATCH.BAT"));
  EXPECT_EQ(tree.message_names(), std::vector<std::string>{});
}

TEST(PublishUnchanged, WithoutCleanupTheOldGenerationsStay) {
  PublishTree tree;
  tree.dir.write("OUT/NODELIST.070", list_file(kHeader070, this_week_body()));
  plant(tree, kOldGenerations);
  const auto result = tree.run("THRESHOLD 100\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  std::vector<std::string> expected = kOldGenerations;
  expected.push_back("NODELIST.077");
  EXPECT_EQ(tree.out_names(), sorted(expected));
}

TEST(PublishCleanup, ACheckingRunMakesNothingAndRemovesNothing) {
  PublishTree tree;
  plant(tree, kOldGenerations);
  plant(tree, {"NODELIST.063"});
  tree.switches = {"/T"};
  const auto result = tree.run("CLEANUP\nOUTDIFF NODEDIFF\nSUBMIT 10/0\n");
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_EQ(result.out, e2e::host_paths("Checking run: the switch /T was given\n" + kBegin + "\nCRC = 00000\n\n",
                                        tree.dir.path().string()));
  std::vector<std::string> expected = kOldGenerations;
  expected.insert(expected.end(), {"NODELIST.063", "NODELIST.070"});
  EXPECT_EQ(tree.out_names(), sorted(expected));
  EXPECT_FALSE(tree.dir.exists("NLBATCH.BAT"));
  EXPECT_EQ(tree.message_names(), std::vector<std::string>{});
}

// In the first week of a year the earlier issues carry the day numbers of
// the year before: 007 is published, 365 is its base, 358 and 351 are older.
TEST(PublishNewYear, DayNumbersWrapInNamesBatchLineAndCleanup) {
  PublishTree tree;
  tree.now = "947246400";  // Friday 7 January 2000 12:00 UTC, a publication day
  const std::string header007 = ";A Host Nodelist for Friday, January 7, 2000 -- Day number 007 : ";
  const std::string header365 = ";A Host Nodelist for Friday, December 31, 1999 -- Day number 365 : ";
  fs::remove(tree.dir.path() / "OUT" / "NODELIST.070");
  tree.dir.write("OUT/NODELIST.365", list_file(header365, last_week_body()));
  const std::vector<std::string> old_generations = {
      "NODEDIFF.365", "NODEDIFF.A65", "NODELIST.D65", "NODELIST.A65", "NODELIST.AD5",  //
      "NODEDIFF.358", "NODEDIFF.A58", "NODELIST.D58", "NODELIST.A58", "NODELIST.AD8",  //
      "NODEDIFF.351", "NODEDIFF.A51", "NODELIST.D51", "NODELIST.A51", "NODELIST.AD1",
  };
  plant(tree, old_generations);
  plant(tree, {"NODELIST.358", "NODELIST.351"});
  const auto result = tree.run("CLEANUP\nOUTDIFF NODEDIFF\nSUBMIT 10/0\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  EXPECT_EQ(result.out,
            e2e::host_paths("Begin processing NODELIST -- 12:00, Friday, January 7, 2000\n\n"
            "\nCreating difference file \"C:\\OUT\\NODEDIFF.007\" from \"C:\\OUT\\NODELIST.365\" and "
            "\"C:\\OUT\\NODELIST.007\"\n"
            "\nCreating archive \"C:\\OUT\\NODELIST.A07\" containing \"C:\\OUT\\NODELIST.007\"\n"
            "\nCreating archive \"C:\\OUT\\NODEDIFF.A07\" containing \"C:\\OUT\\NODEDIFF.007\"\n"
            "File attach 1.MSG to 1:10/0\n"
            "\nSending \"C:\\OUT\\NODELIST.A07\" to 10/0\n"
            "\nCRC = " + crc5(this_week_body()) + "\n\n", tree.dir.path().string()));
  EXPECT_EQ(tree.out_names(), sorted({"NODELIST.351", "NODELIST.365", "NODELIST.007", "NODELIST.A07",
                                      "NODEDIFF.A07"}));
  const std::string list = list_file(header007, this_week_body());
  EXPECT_EQ(tree.out("NODELIST.007"), list);
  EXPECT_EQ(tree.archive("NODELIST.A07"), (std::map<std::string, std::string>{{"NODELIST.007", list}}));
  EXPECT_EQ(tree.archive("NODEDIFF.A07"),
            (std::map<std::string, std::string>{{"NODEDIFF.007", expected_difference(header365, header007)}}));
  EXPECT_EQ(tree.dir.read("NLBATCH.BAT"), "tools\\UPDNL.BAT C:\\OUT\\NODELIST C:\\OUT\\NODEDIFF 0 0 7 3 6 5\r\n");
  ASSERT_EQ(tree.message_names(), std::vector<std::string>{"1.MSG"});
  EXPECT_EQ(tree.dir.read("MSG/1.MSG"),
            file_attach(tree.dir.host("OUT/NODELIST.A07"), 10, 0, 0x0191, "", "Fri  7 Jan 00 12:00"));
}

}  // namespace
}  // namespace vx::publish_e2e

namespace vx::publish_e2e {
namespace {

// A second run on the same day, after a late change, replaces this issue's
// list, difference file and archives; last week's list stays the base.
TEST(PublishRerun, SecondRunOfTheDayReplacesTheProducts) {
  PublishTree tree;
  ASSERT_EQ(tree.run("OUTDIFF NODEDIFF\nSUBMIT 10/0\n").status, 0);
  tree.tail = "DATA\n" + this_week_data() + node_in(5, "Node_Five");
  const auto result = tree.run("OUTDIFF NODEDIFF\nSUBMIT 10/0\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string body = this_week_body() + node(5, "Node_Five");
  const std::string list = list_file(kHeader077, body);
  EXPECT_EQ(tree.out_names(),
            (std::vector<std::string>{"NODEDIFF.A77", "NODELIST.070", "NODELIST.077", "NODELIST.A77"}));
  EXPECT_EQ(tree.out("NODELIST.077"), list);
  EXPECT_EQ(tree.archive("NODELIST.A77"), (std::map<std::string, std::string>{{"NODELIST.077", list}}));
  const auto diff = tree.archive("NODEDIFF.A77");
  ASSERT_EQ(diff.size(), 1u);
  ASSERT_EQ(diff.count("NODEDIFF.077"), 1u);
  const auto rebuilt = apply_difference(tree.out("NODELIST.070"), diff.at("NODEDIFF.077"));
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(*rebuilt, text_lines(list));
  EXPECT_EQ(tree.message_names(), (std::vector<std::string>{"1.MSG", "2.MSG"}));
  EXPECT_EQ(tree.dir.read("MSG/2.MSG"), tree.dir.read("MSG/1.MSG"));
}

}  // namespace
}  // namespace vx::publish_e2e
