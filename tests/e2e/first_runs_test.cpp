// First full runs of the real binary: a coordinator's own segment turned into
// a published list, from a master input file or from the DATA stream of the
// control file; errors in the own data; checking runs; composite lists; a
// repeated run; the self-notification in the message directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace vx::e2e {
namespace {

// The network coordinator of net 123: the own segment as written in the
// master directory (LF and CR LF line ends mixed, comments, blanks inside
// fields, a leading zero, a missing location) and as the list shows it.
const std::string kNet123Input =
    ";A Net 123 own segment, kept by hand\n"
    "\n"
    "Host,123,Net 123,Somewhere,Sys Op,1-234-567-890,9600,CM\r\n"
    ";S a remark that stays out of the list\n"
    ";E a note for the readers\n"
    ",1,Node 1,Place,Jo Op,1-234-567-891,2400\n"
    "Hub,10,Hub_10,Place,Hub Op,1-234-567-892,9600,XA\n"
    ",11,Eleven,,Op,1-234-567-893,96,V34,CM\n"
    "Pvt,12,Secret,Place,Op,,9600,\n"
    "Hold,0013,Held,Place,Op,,300\n";

const std::vector<std::string> kNet123Lines = {
    ";",
    "Host,123,Net_123,Somewhere,Sys_Op,1-234-567-890,9600,CM",
    ";E a note for the readers",
    ",1,Node_1,Place,Jo_Op,1-234-567-891,2400,",
    "Hub,10,Hub_10,Place,Hub_Op,1-234-567-892,9600,XA",
    ",11,Eleven,-Unknown-,Op,1-234-567-893,96,V34,CM",
    "Pvt,12,Secret,Place,Op,-Unpublished-,9600,",
    "Hold,13,Held,Place,Op,,300,",
};

const std::string kNetStatements =
    "MAKE NETWORK 123 NET123.TXT\n"
    "MASTER master   ; the host directory is in lower case\n"
    "OUTPATH OUT\n"
    "BATCHFILE DONE.BAT\n"
    "CALLEDBATCHFILE UPDNL.BAT\n";

// The list made from the own segment with the copyright and epilog texts of
// FirstRuns below.
std::string net123_body() {
  std::vector<std::string> lines = {";S Copyright 2000 by the Net 123 coordinators"};
  lines.insert(lines.end(), kNet123Lines.begin(), kNet123Lines.end());
  lines.insert(lines.end(), {";S not an error", ";S"});
  return crlf(lines);
}

class FirstRuns : public Tree {
 protected:
  FirstRuns() {
    // The master directory exists under its lower-case host name only.
    std::filesystem::remove(dir.path() / "NL/MASTER");
    write("NL/master/CPYRIGHT.TXT", "Copyright #### by the Net 123 coordinators\n");
    write("NL/master/EPILOG.TXT", ";E not an error\n\n");
    write("NL/master/NET123.TXT", kNet123Input);
  }
};

struct OutputCase {
  const char* outfile;  // the OUTFILE statement's argument
  const char* shown;    // the name in the Begin line
  const char* list;     // the list file in NL/OUT afterwards
  const char* batch;    // the batch line
};

class NetworkList : public FirstRuns, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(NetworkList, MasterInputBecomesThePublishedList) {
  const OutputCase& c = GetParam();
  write("NL/NET.CTL", kNetStatements + "OUTFILE " + c.outfile + "\n");
  const auto result = run({"NET.CTL"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string body = net123_body();
  EXPECT_EQ(read(std::string("NL/OUT/") + c.list), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, begin_line(c.shown) + crc_line(body));
  EXPECT_EQ(after_banner(result.err), "");
  EXPECT_EQ(read("NL/DONE.BAT"), std::string(c.batch) + "\r\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/DONE.BAT", "NL/NET.CTL", std::string("NL/OUT/") + c.list,
                                               "NL/master/CPYRIGHT.TXT", "NL/master/EPILOG.TXT",
                                               "NL/master/NET123.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(
    FirstRuns, NetworkList,
    ::testing::Values(OutputCase{"NODELIST.TXT", "NODELIST.TXT", "NODELIST.TXT", "UPDNL.BAT C:\\NL\\OUT\\NODELIST.TXT no-diff 0 7 7 0 7 0"},
                      OutputCase{"nodelist", "NODELIST", "NODELIST.077", "UPDNL.BAT C:\\NL\\OUT\\NODELIST no-diff 0 7 7 0 7 0"}));

// The zone coordinator keeps the own data in the control file; the data
// stream ends at a line whose keyword begins with FILES, in any letter case,
// and the submission table after it is empty.
class DataStream : public Tree {};

TEST_F(DataStream, ZoneList) {
  write("NL/ZONE2.CTL",
        "make zone 2\n"
        "MASTER MASTER\n"
        "OUTPATH OUT\n"
        "OUTFILE ZONE2\n"
        "DATA\n"
        "; zone 2, as of this week\n"
        "Zone,2,Zone 2,Europe,Zed Op,2-111-222-333,9600,CM\n"
        ";S the regions follow\n"
        "Region,20,Region_20,North,Reg_Op,2-111-222-334,9600\n"
        "Host,2001,Net_2001,City,Host_Op,2-111-222-335,9600\n"
        ",1,N1,City,Op,2-111-222-336,9600\n"
        "Host,2002,Net_2002,Town,Host_Op,2-111-222-337,9600\n"
        ",1,N1,Town,Op,2-111-222-338,9600\n"
        "Files\n");
  const auto result = run({"zone2"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string body = crlf({
      ";",
      "Zone,2,Zone_2,Europe,Zed_Op,2-111-222-333,9600,CM",
      ";",
      "Region,20,Region_20,North,Reg_Op,2-111-222-334,9600,",
      ";",
      "Host,2001,Net_2001,City,Host_Op,2-111-222-335,9600,",
      ",1,N1,City,Op,2-111-222-336,9600,",
      ";",
      "Host,2002,Net_2002,Town,Host_Op,2-111-222-337,9600,",
      ",1,N1,Town,Op,2-111-222-338,9600,",
  });
  EXPECT_EQ(read("NL/OUT/ZONE2.077"), list_file(header_077("Zone"), body));
  EXPECT_EQ(result.out, begin_line("ZONE2") + crc_line(body));
  EXPECT_EQ(after_banner(result.err), "");
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/OUT/ZONE2.077", "NL/ZONE2.CTL"}));
}

// Errors of any severity in the coordinator's own data end the run; the
// unfinished list under its temporary name is removed.
struct OwnErrorCase {
  const char* name;
  std::string control;      // NL/NET.CTL
  std::string master;       // NL/MASTER/NET123.TXT, or nothing
  std::string out;          // standard output after the Begin line
  std::vector<std::string> files;
};

std::vector<OwnErrorCase> own_error_cases() {
  const std::string statements = "MAKE NETWORK 123\nMASTER MASTER\nOUTPATH OUT\nOUTFILE NODELIST.TXT\n";
  const std::string good_host = "Host,123,Net_123,Somewhere,Sys_Op,1-234-567-890,9600,CM\n";
  return {
      {"LineErrorsInTheMasterInput",
       "MAKE NETWORK 123 NET123.TXT\nMASTER MASTER\nOUTPATH OUT\nOUTFILE NODELIST.TXT\n",
       good_host + ",1,Node_1,Place,Op,1-234-567-891,9600\n" + ",2,Node 2,Place,Op,1-234,9600\n" +
           ",1,Again,Place,Op,1-234-567-899,9600\n",
       ",2,Node_2,Place,Op,1-234,9600,\nNET.CTL -- Phone number \"1-234\" has fewer than 3 parts\n"
       ",1,Again,Place,Op,1-234-567-899,9600,\nNET.CTL -- Duplicate Node number -- \"1\"\n",
       {"NL/MASTER/NET123.TXT", "NL/NET.CTL"}},
      {"WrongFirstStatementInTheDataStream",
       statements + "DATA\nHost,124,Net_124,Somewhere,Sys_Op,1-234-567-890,9600\n,1,Node_1,Place,Op,1-234-567-891,9600\n",
       "",
       "Host,124,Net_124,Somewhere,Sys_Op,1-234-567-890,9600,\nNET.CTL -- Expected \"Host 123\", got \"Host 124\"\n"
       "Fatal error(s) caused file \"NET.CTL\" to be rejected\r\n",
       {"NL/NET.CTL"}},
  };
}

class OwnDataErrors : public Tree, public ::testing::WithParamInterface<OwnErrorCase> {};

TEST_P(OwnDataErrors, EndTheRun) {
  const OwnErrorCase& c = GetParam();
  write("NL/NET.CTL", c.control);
  if (!c.master.empty()) write("NL/MASTER/NET123.TXT", c.master);
  const auto result = run({"NET.CTL"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, begin_line("NODELIST.TXT") + c.out);
  EXPECT_EQ(after_banner(result.err), "ABORT -- Fatal error in NET.CTL\n");
  EXPECT_EQ(files(), c.files);
}

INSTANTIATE_TEST_SUITE_P(FirstRuns, OwnDataErrors, ::testing::ValuesIn(own_error_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A checking run reads everything but makes no list.
TEST_F(FirstRuns, CheckingRunMakesNoList) {
  write("NL/NET.CTL", kNetStatements + "OUTFILE NODELIST\n");
  const auto result = run({"NET.CTL", "/T"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "Checking run: the switch /T was given\n" + begin_line("NODELIST") + "\nCRC = 00000\n\n");
  EXPECT_EQ(after_banner(result.err), "");
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/NET.CTL", "NL/master/CPYRIGHT.TXT", "NL/master/EPILOG.TXT",
                                               "NL/master/NET123.TXT"}));
}

// The composite list of the whole network, from the DATA stream (MAKE
// COMPOSITE takes no number and no file): every Zone, Region and Host opens a
// section; the header carries the network name.
const std::string kWorldInput =
    ";A the whole network\n"
    "Zone,1,Zone_1,America,Zed_One,1-111-111-1111,9600,CM\n"
    "Region,10,Region_10,East,Reg_Op,1-111-111-1112,9600\n"
    "Host,100,Net_100,Boston,Host_Op,1-111-111-1113,9600\n"
    ",1,Node_1,Boston,Op,1-111-111-1114,2400\n"
    "Hub,2,Hub_2,Boston,Op,1-111-111-1115,9600\n"
    ",3,Node_3,Boston,Op,1-111-111-1116,2400\n"
    "Zone,2,Zone_2,Europe,Zed_Two,2-222-222-2221,9600,CM\n"
    "Region,20,Region_20,North,Reg_Op,2-222-222-2222,9600\n"
    "Host,200,Net_200,Oslo,Host_Op,2-222-222-2223,9600\n"
    ",1,Node_1,Oslo,Op,2-222-222-2224,2400\n";

std::string world_body() {
  return crlf({
      ";",
      "Zone,1,Zone_1,America,Zed_One,1-111-111-1111,9600,CM",
      ";",
      "Region,10,Region_10,East,Reg_Op,1-111-111-1112,9600,",
      ";",
      "Host,100,Net_100,Boston,Host_Op,1-111-111-1113,9600,",
      ",1,Node_1,Boston,Op,1-111-111-1114,2400,",
      "Hub,2,Hub_2,Boston,Op,1-111-111-1115,9600,",
      ",3,Node_3,Boston,Op,1-111-111-1116,2400,",
      ";",
      "Zone,2,Zone_2,Europe,Zed_Two,2-222-222-2221,9600,CM",
      ";",
      "Region,20,Region_20,North,Reg_Op,2-222-222-2222,9600,",
      ";",
      "Host,200,Net_200,Oslo,Host_Op,2-222-222-2223,9600,",
      ",1,Node_1,Oslo,Op,2-222-222-2224,2400,",
  });
}

struct CompositeCase {
  const char* name;
  std::vector<std::string> args;
  const char* name_statement;  // a NAME line, or ""
  const char* list_name;       // in the header
  const char* err;             // after the banner
};

class Composite : public Tree, public ::testing::WithParamInterface<CompositeCase> {};

TEST_P(Composite, ListOfTheWholeNetwork) {
  const CompositeCase& c = GetParam();
  write("NL/WORLD.CTL", std::string("MAKE COMPOSITE\nMASTER MASTER\nOUTPATH OUT\nOUTFILE WORLD.LST\n") +
                            c.name_statement + "DATA\n" + kWorldInput);
  const auto result = run(c.args);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(read("NL/OUT/WORLD.LST"), list_file(header_077(c.list_name), world_body()));
  EXPECT_EQ(result.out, begin_line("WORLD.LST") + crc_line(world_body()));
  EXPECT_EQ(after_banner(result.err), c.err);
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/OUT/WORLD.LST", "NL/WORLD.CTL"}));
}

INSTANTIATE_TEST_SUITE_P(
    FirstRuns, Composite,
    ::testing::Values(
        CompositeCase{"SwitchNameWinsOverTheStatement", {"WORLD.CTL", "/N=Testnet"}, "NAME Stmtnet\n", "Testnet", ""},
        CompositeCase{"NameStatement", {"/P", "world.ctl"}, "NAME Stmtnet\n", "Stmtnet", ""},
        CompositeCase{"NoNameWarnsButRuns",
                      {"WORLD.CTL", "/N="},
                      "",
                      "",
                      "WARNING -- No net NAME given for list header (use /N or NAME verb)\n"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The same issue made twice: the second list is dropped, the first stays.
// A change in the data then replaces the issue.
TEST_F(FirstRuns, SecondRunOfTheSameIssueIsNotPublished) {
  write("NL/NET.CTL", kNetStatements + "OUTFILE NODELIST\n");
  ASSERT_EQ(run({"NET.CTL"}).status, 0);
  const std::string first = read("NL/OUT/NODELIST.077");
  std::filesystem::remove(dir.path() / "NL/DONE.BAT");
  const auto before = files();

  const auto again = run({"NET.CTL"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(again.out, begin_line("NODELIST") + "Unchanged output file will NOT be submitted.\n" +
                           crc_line(net123_body()));
  EXPECT_EQ(read("NL/OUT/NODELIST.077"), first);
  EXPECT_EQ(files(), before) << "no batch file, no temporary list";

  // One more node: the issue is replaced.
  write("NL/master/NET123.TXT", kNet123Input + ",14,New,Place,Op,1-234-567-894,9600\n");
  const auto changed = run({"NET.CTL"});
  ASSERT_EQ(changed.status, 0) << changed.out << changed.err;
  const std::string body = net123_body();
  const std::string new_body =
      body.substr(0, body.find(";S not an error")) + ",14,New,Place,Op,1-234-567-894,9600,\r\n;S not an error\r\n;S\r\n";
  EXPECT_EQ(read("NL/OUT/NODELIST.077"), list_file(header_077("Host"), new_body));
  EXPECT_EQ(changed.out, begin_line("NODELIST") + crc_line(new_body));
  EXPECT_TRUE(dir.exists("NL/DONE.BAT"));
}

TEST_F(FirstRuns, SecondRunWithAnExplicitExtensionLeavesTheFileAlone) {
  write("NL/NET.CTL", kNetStatements + "OUTFILE NODELIST.TXT\n");
  ASSERT_EQ(run({"NET.CTL"}).status, 0);
  // Made earlier in the day: only the list's lines and CRC are compared.
  std::string first = read("NL/OUT/NODELIST.TXT");
  first.replace(first.find("March 17"), 8, "March 16");
  write("NL/OUT/NODELIST.TXT", first);

  const auto again = run({"NET.CTL"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(again.out, begin_line("NODELIST.TXT") + "Unchanged output file will NOT be submitted.\n" +
                           crc_line(net123_body()));
  EXPECT_EQ(read("NL/OUT/NODELIST.TXT"), first);
  EXPECT_FALSE(dir.exists("NL/OUT/NODELIST.$$$"));
}

// The 190-byte header of a notification from net 123 to itself.
std::string self_notification_header(const std::string& subject) {
  return message_header_bytes({subject, 123, 0, 123, 0, 0x0181});  // private, kill sent, local
}

class SelfNotification : public FirstRuns {
 protected:
  SelfNotification() { dir.mkdir("NL/MSG"); }
  const std::string statements = kNetStatements + "OUTFILE NODELIST\nNOTIFY SELF\nMESSAGES MSG\n";
};

TEST_F(SelfNotification, ErrorsInTheOwnDataAreReportedToTheCoordinator) {
  write("NL/NET.CTL", statements);
  write("NL/master/NET123.TXT", kNet123Input + ",2,Node 2,Place,Op,1-234,9600\n" + "Hub,1,Again,Place,Op,1-234-567-899,9600\n");
  const auto result = run({"NET.CTL"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(after_banner(result.err), "ABORT -- Fatal error in NET.CTL\n");

  const std::string body =
      ".  Please correct the following errors and resubmit.\r\n\r\n"
      ",2,Node_2,Place,Op,1-234,9600,\r\n -- Phone number \"1-234\" has fewer than 3 parts\r\n\r\n"
      "Hub,1,Again,Place,Op,1-234-567-899,9600,\r\n -- Duplicate Node number -- \"1\"\r\n\r\n";
  EXPECT_EQ(read("NL/MSG/1.MSG"), self_notification_header("NET.CTL received with errors") + body + '\0');
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MSG/1.MSG", "NL/NET.CTL", "NL/master/CPYRIGHT.TXT",
                                               "NL/master/EPILOG.TXT", "NL/master/NET123.TXT"}));
}

TEST_F(SelfNotification, CleanOwnDataLeavesNoMessage) {
  write("NL/NET.CTL", statements);
  write("NL/MSG/7.MSG", "an older message");
  const auto result = run({"NET.CTL"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(read("NL/OUT/NODELIST.077"), list_file(header_077("Host"), net123_body()));
  EXPECT_EQ(read("NL/MSG/7.MSG"), "an older message");
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/DONE.BAT", "NL/MSG/7.MSG", "NL/NET.CTL", "NL/OUT/NODELIST.077",
                                               "NL/master/CPYRIGHT.TXT", "NL/master/EPILOG.TXT",
                                               "NL/master/NET123.TXT"}));
}

TEST_F(SelfNotification, NotWrittenInACheckingRun) {
  write("NL/NET.CTL", statements);
  write("NL/master/NET123.TXT", kNet123Input + ",2,Node 2,Place,Op,1-234,9600\n");
  const auto result = run({"NET.CTL", "/T"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "Checking run: the switch /T was given\n" + begin_line("NODELIST") +
                            ",2,Node_2,Place,Op,1-234,9600,\nNET.CTL -- Phone number \"1-234\" has fewer than 3 parts\n");
  EXPECT_EQ(after_banner(result.err), "ABORT -- Fatal error in NET.CTL\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/NET.CTL", "NL/master/CPYRIGHT.TXT", "NL/master/EPILOG.TXT",
                                               "NL/master/NET123.TXT"}));
}

}  // namespace
}  // namespace vx::e2e
