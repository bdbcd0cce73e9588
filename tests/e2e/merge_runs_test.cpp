// Merging into the distribution list through the real binary: the merged
// file NODELIST.999 (or the named list's .999) is compared byte for byte with
// the distribution list whose own segment is replaced by the one made in the
// run. The tree is e2e_fixture.h's: the coordinator works in C:\NL, the run is
// on Wednesday 15 March 2000 and the issue is day 077 (earlier issues 070,
// 063, 056).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace vx::e2e {
namespace {

// The first line of every merged file: the local time of the run.
const std::string kMergeHeader = ";A Local NODELIST update for Wednesday, March 15, 2000\r\n";

// The distribution's own header, dropped by the merge.
const std::string kDistHeader = ";A Testnet Nodelist for Friday, March 10, 2000 -- Day number 070 : 12345\r\n";

// A published entry line with CR LF: kind word ("" for a node), number and a
// name that tells the line apart from others of the same number.
std::string entry(const std::string& kind, int number, const std::string& name = "Sys") {
  const std::string n = std::to_string(number);
  return kind + "," + n + "," + name + "_" + n + ",Place,Op,1-555-555-" + n + ",9600,\r\n";
}
std::string zone(int n, const std::string& name = "Sys") { return entry("Zone", n, name); }
std::string region(int n, const std::string& name = "Sys") { return entry("Region", n, name); }
std::string host(int n, const std::string& name = "Sys") { return entry("Host", n, name); }
std::string hub(int n, const std::string& name = "Sys") { return entry("Hub", n, name); }
std::string node(int n, const std::string& name = "Sys") { return entry("", n, name); }
const std::string kSep = ";\r\n";

// Lines as a distribution list may hold them, which a merge must copy
// unchanged: a lower-case keyword with blanks, a tab and trailing blanks; a
// line ended by a bare line feed with 8-bit characters; a lone carriage
// return inside a line; an empty line; a line of unknown keyword.
const std::string kOddLines =
    "pvt,98,Net 98 ,Place\t,Op,-Unpublished-,9600,  \t\r\n"
    ",97,Stra\xDF" "e,M\xFC" "nchen,Op,49-89-555-97,2400,\n"
    ";S a carriage return\rinside\r\n"
    "\r\n"
    "Bogus,96,whatever\r\n";

// The coordinator of net 123 in zone 1, own data in the control file.
const std::string kMergeNetStatements =
    "MAKE NETWORK 123\nNETADRESS 1:123/0\nMASTER MASTER\nOUTPATH OUT\nOUTFILE NODELIST\n";
const std::string kNetData =
    "Host,123,Net 123,Somewhere,Sys Op,1-234-567-890,9600,CM\n"
    "; a remark that goes nowhere\n"
    ",1,Node 1,Place,Op,1-234-567-891,2400\n"
    ";E kept in the list, not in the merged file\n"
    "Hub,10,Hub 10,Place,Op,1-234-567-892,9600\n"
    ",11,Node 11,Place,Op,1-234-567-893,2400\n";
// What the merge receives from it: the statements in published form and the
// section separator at the end of a network file.
const std::string kNetSegment =
    "Host,123,Net_123,Somewhere,Sys_Op,1-234-567-890,9600,CM\r\n"
    ",1,Node_1,Place,Op,1-234-567-891,2400,\r\n"
    "Hub,10,Hub_10,Place,Op,1-234-567-892,9600,\r\n"
    ",11,Node_11,Place,Op,1-234-567-893,2400,\r\n"
    ";\r\n";

// The hub coordinator of 1:123/500.
const std::string kHubStatements =
    "MAKE HUB 500\nNETADRESS 1:123/0\nMASTER MASTER\nOUTPATH OUT\nOUTFILE HUB500\n";
const std::string kHubData = "Hub,500,Hub 500,Place,Op,1-234-567-500,9600\n,501,N 501,Place,Op,1-234-567-501,2400\n";
const std::string kHubSegment =
    "Hub,500,Hub_500,Place,Op,1-234-567-500,9600,\r\n,501,N_501,Place,Op,1-234-567-501,2400,\r\n";

// The single node 1:123/7.
const std::string kNodeStatements =
    "MAKE NODE 7\nNETADRESS 1:123/7\nMASTER MASTER\nOUTPATH OUT\nOUTFILE NODE7\n";
const std::string kNodeData = ",7,Seven,Place,Op,1-234-567-007,9600,CM\n";
const std::string kNodeSegment = ",7,Seven,Place,Op,1-234-567-007,9600,CM\r\n";

// Zone 1 up to the sections of nets 100 and 123, with traps: a Hub 500 and
// a node 7 in net 100, a Region 10 whose number is not the own net.
const std::string kZone1Start = zone(1) + kSep + region(10) + kOddLines + kSep + host(100) + node(1) + hub(500, "Other") +
                                node(7, "Other") + kSep;

class MergeTree : public Tree {};

// One merge: the distribution list is kDistHeader + before + old + after;
// the merged file must be kMergeHeader + before + segment + after.
struct ReplaceCase {
  const char* name;
  std::string control;  // the control file, NL/ + args[0]
  std::vector<std::string> args;
  std::string segment;  // what the run writes in place of old
  std::string before, old, after;
  std::string list = "NL/OUT/NODELIST.077";  // the list made, or nothing in a checking run
  std::string dist_path = "NL/NODELIST.070";
  std::string merged_path = "NL/NODELIST.999";
  std::string err = "";  // standard error after the banner
  int status = 0;
  std::vector<std::pair<std::string, std::string>> other_files = {};  // lying around, left alone
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReplaceCase> replace_cases() {
  const std::string net_control = kMergeNetStatements + "MERGE\nDATA\n" + kNetData;
  const std::string hub_control = kHubStatements + "MERGE\nDATA\n" + kHubData;
  const std::string node_control = kNodeStatements + "MERGE\nDATA\n" + kNodeData;
  return {
      {.name = "NetworkReplacedBetweenItsNeighbours",
       .control = net_control, .args = {"NET.CTL"}, .segment = kNetSegment,
       .before = kZone1Start,
       .old = host(123, "Old") + ";S a comment of the old net\r\n" + node(1, "Old") + "\r\n" + node(2, "Old") + kSep,
       .after = host(124) + node(1) + kSep + zone(2) + kSep + host(123, "Zone2") + node(1) + "\x1A",
       // an older issue, and one too old, are not used
       .other_files = {{"NL/NODELIST.063", kDistHeader + zone(1, "Older")},
                       {"NL/NODELIST.056", kDistHeader + zone(1, "Stale")}}},
      {.name = "NetworkMissingGoesBeforeTheNextZone",
       .control = net_control, .args = {"NET.CTL"}, .segment = kNetSegment,
       .before = kZone1Start + host(124) + node(1) + host(125) + kSep + kOddLines, .old = "",
       .after = zone(2) + host(123, "Zone2") + "\x1A"},
      {.name = "RegionWithTheOwnNumberStaysAfterTheSegment",
       .control = net_control, .args = {"NET.CTL"}, .segment = kNetSegment,
       .before = kZone1Start, .old = "",
       .after = region(123) + kSep + host(1230) + node(1) + kSep + host(123, "InRegion") + "\x1A"},
      {.name = "HubReplacedUpToTheNextHub",
       .control = hub_control, .args = {"HUB.CTL"}, .segment = kHubSegment,
       .before = kZone1Start + host(123) + node(1) + hub(10),
       .old = hub(500, "Old") + node(501) + ";S comment of the old hub\r\n" + entry("Pvt", 502) + entry("Down", 503),
       .after = hub(600) + node(601) + kSep + host(124) + hub(500, "Net124") + "\x1A",
       .list = "NL/OUT/HUB500.077"},
      {.name = "HubMissingGoesBeforeTheNextHost",
       .control = hub_control, .args = {"HUB.CTL"}, .segment = kHubSegment,
       .before = kZone1Start + host(123) + node(1) + hub(10) + node(11) + kSep, .old = "",
       .after = host(124) + hub(500, "Net124") + "\x1A",
       .list = "NL/OUT/HUB500.077"},
      {.name = "NodeReplacedAlone",
       .control = node_control, .args = {"NODE.CTL"}, .segment = kNodeSegment,
       .before = kZone1Start + host(123) + node(1) + hub(5), .old = node(7, "Old"),
       .after = node(8) + entry("Hold", 9) + "\x1A",
       .list = "NL/OUT/NODE7.077"},
      {.name = "NodeAtTheEndOfTheList",
       .control = node_control, .args = {"NODE.CTL"}, .segment = kNodeSegment,
       .before = kZone1Start + host(123) + node(1), .old = node(7, "Old"), .after = "",
       .list = "NL/OUT/NODE7.077"},
      // The end-of-file byte after the old node line is taken as the end of
      // the list: the merged file ends with the new segment.
      {.name = "NodeBeforeTheEndOfFileByte",
       .control = node_control, .args = {"NODE.CTL"}, .segment = kNodeSegment,
       .before = kZone1Start + host(123) + node(1), .old = node(7, "Old") + "\x1A", .after = "",
       .list = "NL/OUT/NODE7.077"},
      // An end-of-file byte before the own segment ends the copy: the segment
      // is appended and nothing behind the byte survives.
      {.name = "EndOfFileByteBeforeTheSegment",
       .control = net_control, .args = {"NET.CTL"}, .segment = kNetSegment,
       .before = kZone1Start + host(124), .old = "\x1A" + host(123, "Behind") + node(1), .after = ""},
      // A distribution that ends without a line end keeps its last bytes.
      {.name = "LastLineWithoutLineEnd",
       .control = net_control, .args = {"NET.CTL"}, .segment = kNetSegment,
       .before = kZone1Start, .old = host(123, "Old"),
       .after = host(124) + "Zone,2,Zone_2,Place,Op,1-555-555-2,9600,CM"},
      // Own zone 0: the first Zone line's number is assumed, so the net is
      // put at the end of zone 3 although zone 4 holds a net 123.
      {.name = "UnknownZoneTakenFromTheFirstZoneLine",
       .control = "MAKE NETWORK 123\nMASTER MASTER\nOUTPATH OUT\nOUTFILE NODELIST\nMERGE\nDATA\n" + kNetData,
       .args = {"NET.CTL"}, .segment = kNetSegment,
       .before = zone(3) + host(300) + node(1) + kSep, .old = "",
       .after = zone(4) + host(123, "Zone4") + zone(5) + host(123, "Zone5") + "\x1A",
       .dist_path = "NL/NODELIST.077",
       .err = "WARNING - Your Zone is unknown, assuming Zone 3 for merge\n"},
      // A name with an extension is searched with the day numbers in its
      // place; the newest issue wins, the file of the given name is ignored.
      {.name = "SwitchNameWithAnExtension",
       .control = kMergeNetStatements + "DATA\n" + kNetData, .args = {"NET.CTL", "/M=dist\\node1.txt"},
       .segment = kNetSegment,
       .before = kZone1Start, .old = host(123, "Old"), .after = host(124) + "\x1A",
       .dist_path = "NL/DIST/NODE1.077", .merged_path = "NL/DIST/NODE1.999",
       .other_files = {{"NL/DIST/NODE1.TXT", kDistHeader + zone(1, "Txt")},
                       {"NL/DIST/NODE1.070", kDistHeader + zone(1, "Older")},
                       {"NL/NODELIST.077", kDistHeader + zone(1, "NotNamed")}}},
      // The MERGE statement keeps the name as written; the merged file is
      // created under that spelling next to the distribution list, here the
      // issue of two weeks ago.
      {.name = "StatementNameWithADirectory",
       .control = kMergeNetStatements + "MERGE dist/zone1\nDATA\n" + kNetData, .args = {"NET.CTL"},
       .segment = kNetSegment,
       .before = kZone1Start, .old = host(123, "Old") + node(1, "Old") + kSep, .after = host(124) + "\x1A",
       .dist_path = "NL/DIST/ZONE1.063", .merged_path = "NL/DIST/zone1.999"},
      // A checking run makes no list, but the merged file all the same.
      {.name = "CheckingRun",
       .control = kMergeNetStatements + "DATA\n" + kNetData, .args = {"NET.CTL", "/T", "/M"}, .segment = kNetSegment,
       .before = kZone1Start, .old = host(123, "Old") + node(1, "Old") + kSep, .after = host(124) + "\x1A",
       .list = "", .dist_path = "NL/NODELIST.077", .status = 3},
  };
}

class MergeRuns : public Tree, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(MergeRuns, OwnSegmentReplacedInTheDistribution) {
  const ReplaceCase& c = GetParam();
  const std::string control_file = "NL/" + c.args[0];
  const std::string distribution = kDistHeader + c.before + c.old + c.after;
  write(control_file, c.control);
  write(c.dist_path, distribution);
  for (const auto& [path, bytes] : c.other_files) write(path, bytes);

  const auto result = run(c.args);
  ASSERT_EQ(result.status, c.status) << result.out << result.err;
  EXPECT_EQ(after_banner(result.err), host_paths(c.err, dir.path().string()));
  EXPECT_EQ(read(c.merged_path), kMergeHeader + c.before + c.segment + c.after);

  // Nothing else is touched; a processing run has made its list.
  EXPECT_EQ(read(c.dist_path), distribution);
  std::vector<std::string> expected = {control_file, c.dist_path, c.merged_path};
  for (const auto& [path, bytes] : c.other_files) {
    EXPECT_EQ(read(path), bytes) << path;
    expected.push_back(path);
  }
  if (!c.list.empty()) expected.push_back(c.list);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files(), expected);
}

INSTANTIATE_TEST_SUITE_P(MergeRuns, MergeRuns, ::testing::ValuesIn(replace_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Runs in which no merge takes place: the reason goes to standard error, and
// the run is otherwise the same as without a merge request (same status,
// same output, same list).
struct NoMergeCase {
  const char* name;
  std::string statements = "";  // before the merge statement and the data
  std::string data = "";
  std::string merge_statement = "";  // "MERGE ...\n" or nothing
  std::vector<std::string> switches = {};        // after the control file name
  std::vector<std::string> merge_switches = {};  // only in the merge run
  std::vector<std::pair<std::string, std::string>> files = {};  // distribution lists lying around
  std::string err = "";
  int status = 0;
};

void PrintTo(const NoMergeCase& c, std::ostream* os) { *os << c.name; }

const std::string kNotFound = "  less than 3 weeks old.  Processing continues without merging.\n";

std::vector<NoMergeCase> no_merge_cases() {
  const std::string list = kDistHeader + zone(1) + host(123, "Old");
  return {
      // Three weeks old, next week's and one without day number: none counts.
      {.name = "NoIssueNewEnough", .statements = kMergeNetStatements, .data = kNetData, .merge_statement = "MERGE\n",
       .files = {{"NL/NODELIST.056", list}, {"NL/NODELIST.084", list}, {"NL/NODELIST", list}},
       .err = "Unable to find distribution file \"C:\\NL\\NODELIST\"\n" + kNotFound},
      {.name = "NoIssueNewEnoughInACheckingRun", .statements = kMergeNetStatements, .data = kNetData,
       .switches = {"/T"}, .merge_switches = {"/M"}, .files = {{"NL/NODELIST.056", list}},
       .err = "Unable to find distribution file \"C:\\NL\\NODELIST\"\n" + kNotFound, .status = 3},
      {.name = "NameWithAnExtensionNotFound", .statements = kMergeNetStatements, .data = kNetData,
       .merge_switches = {"/M=dist\\node1.txt"}, .files = {{"NL/DIST/NODE1.TXT", list}},
       .err = "Unable to find distribution file \"C:\\NL\\DIST\\NODE1\"\n" + kNotFound},
      // A zone coordinator without NETADRESS has no net: no merge, although
      // a distribution list is there.
      {.name = "OwnNetUnknown", .statements = "MAKE ZONE 1\nMASTER MASTER\nOUTPATH OUT\nOUTFILE NODELIST\n",
       .data = "Zone,1,Zone 1,Place,Op,1-234-567-890,9600\n,1,N1,Place,Op,1-234-567-891,9600\n",
       .merge_statement = "MERGE\n", .files = {{"NL/NODELIST.077", list}},
       .err = "WARNING - Your Net or Region number is unknown, Merge cancled\n"},
  };
}

class NoMerge : public Tree, public ::testing::WithParamInterface<NoMergeCase> {
 protected:
  // The run with or without the merge request; the products are read and
  // then removed, so that the next run starts from the same tree.
  struct Outcome {
    test::ProcessResult result;
    std::string list;
  };
  Outcome run_once(bool merge) {
    const NoMergeCase& c = GetParam();
    write("NL/NET.CTL", c.statements + (merge ? c.merge_statement : "") + "DATA\n" + c.data);
    std::vector<std::string> args = {"NET.CTL"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    if (merge) args.insert(args.end(), c.merge_switches.begin(), c.merge_switches.end());
    Outcome o{run(args), ""};
    if (dir.exists("NL/OUT/NODELIST.077")) o.list = read("NL/OUT/NODELIST.077");
    std::filesystem::remove_all(dir.path() / "NL/OUT");
    dir.mkdir("NL/OUT");
    return o;
  }
};

TEST_P(NoMerge, RunGoesOnAsWithoutMerge) {
  const NoMergeCase& c = GetParam();
  for (const auto& [path, bytes] : c.files) write(path, bytes);

  const Outcome plain = run_once(false);
  const std::vector<std::string> before = files();
  const Outcome merged = run_once(true);
  EXPECT_EQ(merged.result.status, c.status);
  EXPECT_EQ(after_banner(merged.result.err), host_paths(c.err, dir.path().string()));
  EXPECT_EQ(after_banner(plain.result.err), host_paths("", dir.path().string()));
  EXPECT_EQ(merged.result.status, plain.result.status);
  EXPECT_EQ(merged.result.out, host_paths(plain.result.out, dir.path().string()));
  EXPECT_EQ(merged.list, plain.list);
  EXPECT_EQ(merged.list.empty(), c.status == 3);
  EXPECT_EQ(files(), before) << "no merged file";
  for (const auto& [path, bytes] : c.files) EXPECT_EQ(read(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(MergeRuns, NoMerge, ::testing::ValuesIn(no_merge_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Submitted hub segments are merged as they are processed: behind the own
// net's lines, in table order; a rejected file leaves nothing behind, also
// when it is the last one; a line dropped for an error is not merged.
class MergeSubmissions : public Tree, public ::testing::WithParamInterface<bool> {
 protected:
  MergeSubmissions() {
    dir.mkdir("NL/UPLOADS");
    dir.mkdir("NL/UPDATE");
    dir.mkdir("NL/BAD");
    write("NL/NET.CTL",
          "MAKE NETWORK 123 NET123.TXT\nNETADRESS 1:123/0\nMASTER MASTER\nOUTPATH OUT\nOUTFILE NODELIST\n"
          "UPLOADS UPLOADS\nUPDATE UPDATE\nBADFILES BAD\nMERGE\n"
          "FILES\nHUB 500 HUB500\nHUB 550 HUB550\nHUB 600 HUB600\nHUB 700 HUB700\n");
    write("NL/MASTER/NET123.TXT", "Host,123,Net 123,Somewhere,Sys Op,1-234-567-890,9600,CM\n"
                                  ",1,Node 1,Place,Op,1-234-567-891,2400\n");
    write("NL/UPLOADS/HUB500.077", "Hub,500,Hub 500,Place,Op,1-234-567-500,9600\n"
                                   ",501,N 501,Place,Op,1-234-567-501,2400\n");
    // Its first statement carries the wrong number: the file is rejected
    // after a good many lines went into the merged file.
    std::string rejected = "Hub,551,Hub 551,Place,Op,1-234-567-551,9600\n";
    for (int n = 552; n < 580; ++n) rejected += "," + std::to_string(n) + ",Rejected,Place,Op,1-234-567-555,2400\n";
    write("NL/UPLOADS/HUB550.077", rejected);
    write("NL/UPLOADS/HUB600.077", "Hub,600,Hub 600,Place,Op,1-234-567-600,9600\n"
                                   ",601,N 601,Place,Op,1-234-567-601,2400\n"
                                   ",602,Bad phone,Place,Op,1-234,2400\n"
                                   ",603,N 603,Place,Op,1-234-567-603,2400\n");
    write("NL/UPLOADS/HUB700.077", "Hub,700,Hub 700,Place,Op,1-234,9600\n"
                                   ",701,N 701,Place,Op,1-234-567-701,2400\n");
  }
};

TEST_P(MergeSubmissions, AcceptedFilesMergedRejectedOnesLeaveNothing) {
  const bool checking = GetParam();
  const std::string before = kZone1Start;
  const std::string after = host(124) + node(1) + "\x1A";
  write("NL/NODELIST.070", kDistHeader + before + host(123, "Old") + hub(500, "Old") + node(501, "Old") + kSep + after);

  const auto result = run(checking ? std::vector<std::string>{"NET.CTL", "/T"} : std::vector<std::string>{"NET.CTL"});
  EXPECT_EQ(result.status, checking ? 5 : 2) << result.out << result.err;
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  EXPECT_EQ(read("NL/NODELIST.999"),
            kMergeHeader + before + "Host,123,Net_123,Somewhere,Sys_Op,1-234-567-890,9600,CM\r\n" +
                ",1,Node_1,Place,Op,1-234-567-891,2400,\r\n" + kSep +
                "Hub,500,Hub_500,Place,Op,1-234-567-500,9600,\r\n,501,N_501,Place,Op,1-234-567-501,2400,\r\n" +
                "Hub,600,Hub_600,Place,Op,1-234-567-600,9600,\r\n,601,N_601,Place,Op,1-234-567-601,2400,\r\n" +
                ",603,N_603,Place,Op,1-234-567-603,2400,\r\n" + after);
  EXPECT_TRUE(dir.exists("NL/BAD/HUB550.077"));
  EXPECT_TRUE(dir.exists("NL/BAD/HUB700.077"));
  EXPECT_EQ(dir.exists("NL/OUT/NODELIST.077"), !checking);
}

INSTANTIATE_TEST_SUITE_P(MergeRuns, MergeSubmissions, ::testing::Values(false, true),
                         [](const auto& case_info) { return std::string(case_info.param ? "CheckingRun" : "ProcessingRun"); });

// Lines longer than one read of 159 characters are still single lines: the
// tail of a long comment is not taken for a Zone line of its own, and the
// tail of a long node line of the old net does not end the old net early.
// A NUL byte is copied like any other.
TEST_F(MergeTree, MergeKeepsLongLinesWhole) {
  const std::string long_comment = ";S " + std::string(156, '=') + "Zone,2,Not_a_zone,Place,Op,1-555-555-2,9600,\r\n" +
                                   std::string(";S NUL\0byte\r\n", 13);
  const std::string long_flags = ",5,Old_5,Place,Op,1-555-555-5,9600,CM" + std::string(200, 'X') + ",XA\r\n";
  const std::string before = zone(1) + long_comment + host(100) + ",1,Long,Place,Op,1-555-555-1,9600," +
                             std::string(300, 'F') + "\r\n" + kSep;
  const std::string old = host(123, "Old") + node(4, "Old") + long_flags + node(6, "Old") + kSep;
  const std::string after = host(124) + ",1,Long,Place,Op,1-555-555-1,9600," + std::string(170, 'T') + "\r\n\x1A";
  write("NL/NET.CTL", kMergeNetStatements + "MERGE\nDATA\n" + kNetData);
  write("NL/NODELIST.077", kDistHeader + before + old + after);

  const auto result = run({"NET.CTL"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(read("NL/NODELIST.999"), kMergeHeader + before + kNetSegment + after);
}

// A generated distribution list of a few thousand lines: three zones of
// three regions of ten nets each, with hubs, private, held, down and point
// entries, comments, blank lines, lines ended by a bare line feed, trailing
// blanks, 8-bit characters and lines longer than 159 characters. The merged
// file must keep every line outside the replaced segment byte for byte.
enum GenKind { GEN_ZONE = 1, GEN_REGION, GEN_HOST, GEN_HUB, GEN_NODE, GEN_POINT = 10, GEN_OTHER = 11 };

struct GenLine {
  std::string text;
  int kind;
  int number;
};

std::vector<GenLine> generated_list() {
  std::vector<GenLine> lines;
  auto add = [&](int kind, int number, std::string text) { lines.push_back({std::move(text), kind, number}); };
  auto comment = [&](std::string text) { add(GEN_OTHER, 0, std::move(text)); };
  auto line = [](const std::string& word, int number, const std::string& tail) {
    return word + "," + std::to_string(number) + "," + tail;
  };
  for (int z = 1; z <= 3; ++z) {
    comment(kSep);
    add(GEN_ZONE, z, zone(z));
    comment(";S Zone " + std::to_string(z) + " coordinator: Gr\xFC\xDF" "e\r\n");
    for (int n = 1; n <= 3; ++n) add(GEN_NODE, n, node(n, "ZoneNode"));
    for (int r = 1; r <= 3; ++r) {
      const int reg = z * 10 + r;
      comment(kSep);
      add(GEN_REGION, reg, region(reg));
      for (int h = 1; h <= 10; ++h) {
        const int net = z * 1000 + r * 100 + h;
        comment(kSep);
        add(GEN_HOST, net, host(net));
        const int count = 20 + net % 17;
        for (int n = 1; n <= count; ++n) {
          const int mix = n + net;
          const std::string who = "Sys_" + std::to_string(net) + "_" + std::to_string(n);
          const std::string fields = who + ",City " + std::to_string(net) + ",Op,2-555-" + std::to_string(net) + "-" +
                                     std::to_string(n) + ",9600,";
          if (n % 10 == 0) {
            add(GEN_HUB, n, line("Hub", n, fields + "XA\r\n"));
          } else if (mix % 13 == 0) {
            add(GEN_NODE, n, line("Pvt", n, fields + "\r\n"));
          } else if (mix % 13 == 1) {
            add(GEN_NODE, n, line("Hold", n, fields + "\r\n"));
          } else if (mix % 13 == 2) {
            add(GEN_NODE, n, line("Down", n, fields + "\r\n"));
          } else if (mix % 13 == 3) {
            add(GEN_NODE, n, line("pvt", n, who + ",M\xFCnchen, Op ,-Unpublished-,9600,\t \r\n"));
          } else if (mix % 11 == 0) {
            add(GEN_NODE, n, line("", n, fields + "CM\n"));  // bare line feed
          } else if (mix % 31 == 0) {
            add(GEN_NODE, n, line("", n, fields + "CM," + std::string(180, 'U') + "\r\n"));
          } else {
            add(GEN_NODE, n, line("", n, fields + "CM   \r\n"));
          }
          if (n % 9 == 0) add(GEN_POINT, 1, line("Point", 1, who + "_pt,City,Op,-Unpublished-,2400,\r\n"));
          if (mix % 23 == 0) comment(";S note about " + who + "\r\n");
          if (mix % 29 == 0) comment("\r\n");
        }
      }
    }
  }
  return lines;
}

struct LargeCase {
  const char* name;
  std::string statements;  // MAKE and NETADRESS
  std::string data;
  std::string segment;
  int kind;    // of the replaced head line
  int number;
  int within;  // the net whose lines hold the head, or 0
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeList : public Tree, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeList, EveryLineOutsideTheSegmentKept) {
  const LargeCase& c = GetParam();
  const std::vector<GenLine> lines = generated_list();
  ASSERT_GT(lines.size(), 3000u);

  // The head line of the own segment, and the first line after it that the
  // segment does not take: the next one of the same or a higher kind (for a
  // node, the very next line).
  std::size_t from = 0;
  if (c.within != 0) {
    while (lines[from].kind != GEN_HOST || lines[from].number != c.within) ++from;
  }
  std::size_t head = from;
  while (lines[head].kind != c.kind || lines[head].number != c.number) ++head;
  std::size_t end = head + 1;
  if (c.kind != GEN_NODE) {
    while (end < lines.size() && lines[end].kind > c.kind) ++end;
  }
  ASSERT_LT(end, lines.size());

  std::string before, old, after;
  for (std::size_t i = 0; i < lines.size(); ++i) (i < head ? before : i < end ? old : after) += lines[i].text;
  write("NL/NET.CTL", c.statements + "MASTER MASTER\nOUTPATH OUT\nOUTFILE SEGMENT\nMERGE\nDATA\n" + c.data);
  write("NL/NODELIST.070", kDistHeader + before + old + after + "\x1A");

  const auto result = run({"NET.CTL"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  const std::string merged = read("NL/NODELIST.999");
  const std::string expected = kMergeHeader + before + c.segment + after + "\x1A";
  EXPECT_EQ(merged.size(), expected.size());
  EXPECT_TRUE(merged == expected) << "first difference at byte "
                                  << std::mismatch(merged.begin(), merged.end(), expected.begin(), expected.end())
                                             .first -
                                         merged.begin();
}

INSTANTIATE_TEST_SUITE_P(
    MergeRuns, LargeList,
    ::testing::Values(
        LargeCase{"Zone", "MAKE ZONE 2\nNETADRESS 2:2/0\n",
                  "Zone,2,New zone,Place,Op,2-555-555-1,9600\n,1,New node,Place,Op,2-555-555-2,9600\n",
                  "Zone,2,New_zone,Place,Op,2-555-555-1,9600,\r\n,1,New_node,Place,Op,2-555-555-2,9600,\r\n;\r\n",
                  GEN_ZONE, 2, 0},
        LargeCase{"Region", "MAKE REGION 22\nNETADRESS 2:22/0\n",
                  "Region,22,New region,Place,Op,2-555-555-1,9600\nHost,2299,New net,Place,Op,2-555-555-2,9600\n"
                  ",1,New node,Place,Op,2-555-555-3,9600\n",
                  "Region,22,New_region,Place,Op,2-555-555-1,9600,\r\n;\r\nHost,2299,New_net,Place,Op,2-555-555-2,9600,\r\n"
                  ",1,New_node,Place,Op,2-555-555-3,9600,\r\n;\r\n",
                  GEN_REGION, 22, 0},
        LargeCase{"Network", "MAKE NETWORK 2205\nNETADRESS 2:2205/0\n",
                  "Host,2205,New net,Place,Op,2-555-555-1,9600\n,1,New node,Place,Op,2-555-555-2,9600\n"
                  "Hub,10,New hub,Place,Op,2-555-555-3,9600\n",
                  "Host,2205,New_net,Place,Op,2-555-555-1,9600,\r\n,1,New_node,Place,Op,2-555-555-2,9600,\r\n"
                  "Hub,10,New_hub,Place,Op,2-555-555-3,9600,\r\n;\r\n",
                  GEN_HOST, 2205, 0},
        LargeCase{"Hub", "MAKE HUB 20\nNETADRESS 2:2205/0\n",
                  "Hub,20,New hub,Place,Op,2-555-555-1,9600\n,21,New node,Place,Op,2-555-555-2,9600\n",
                  "Hub,20,New_hub,Place,Op,2-555-555-1,9600,\r\n,21,New_node,Place,Op,2-555-555-2,9600,\r\n",
                  GEN_HUB, 20, 2205},
        LargeCase{"Node", "MAKE NODE 15\nNETADRESS 2:2205/15\n", ",15,New node,Place,Op,2-555-555-1,9600\n",
                  ",15,New_node,Place,Op,2-555-555-1,9600,\r\n", GEN_NODE, 15, 2205}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A merged file left by an earlier run of the day is replaced whole, also
// when it was longer.
TEST_F(MergeTree, EarlierMergedFileReplaced) {
  write("NL/NET.CTL", kMergeNetStatements + "MERGE\nDATA\n" + kNetData);
  write("NL/NODELIST.077", kDistHeader + kZone1Start + host(123, "Old") + host(124) + "\x1A");
  write("NL/NODELIST.999", kMergeHeader + std::string(20000, 'J'));

  const auto result = run({"NET.CTL"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(read("NL/NODELIST.999"), kMergeHeader + kZone1Start + kNetSegment + host(124) + "\x1A");
}

// A merged file that cannot be created ends the run.
TEST_F(MergeTree, MergedFileThatCannotBeCreatedEndsTheRun) {
  write("NL/NET.CTL", kMergeNetStatements + "MERGE\nDATA\n" + kNetData);
  write("NL/NODELIST.077", kDistHeader + kZone1Start + host(123, "Old") + "\x1A");
  dir.mkdir("NL/NODELIST.999");

  const auto result = run({"NET.CTL"});
  EXPECT_EQ(result.status, 254);
  EXPECT_EQ(after_banner(result.err), host_paths("ABORT -- Unable to create \"C:\\NL\\NODELIST.999\" -- Is a directory\n",
                                                  dir.path().string()));
}

}  // namespace
}  // namespace vx::e2e
