// The FILES table through the real binary: faulty table lines end the run
// with status 255 before anything was handled, and the receipt
// of each sub-segment goes to the address its line and the list kind give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"

namespace vx::e2e {
namespace {

// --- Faulty table lines --------------------------------------------------

struct FaultCase {
  const char* name;
  std::string line;   // the table line between hub 500 and hub 600
  std::string abort;  // standard error after the banner (the faulty line is line 19)
};

std::vector<FaultCase> fault_cases() {
  auto shown = [](const std::string& line, const std::string& what) {
    return "ABORT -- NET.CTL:19: " + line + "\n -- " + what + "\n\n";
  };
  return {
      {"TypeAndNumberOnly", "HUB 501   ; the file name is missing\n", shown("HUB 501", "Too few parameters")},
      {"TypeOnly", "\tHub\n", shown("\tHub", "Too few parameters")},
      // The type word is read up to 7 characters; the rest is no number.
      {"TypeWordTooLong", "NETWORKS 5 NET5\n", shown("NETWORKS 5 NET5", "Too few parameters")},
      {"NumberNotNumeric", "HUB five HUB5\n", shown("HUB five HUB5", "Too few parameters")},
      {"OwnLevel", "Network 5 NET5\n", shown("Network 5 NET5", "\"NETWORK\" is invalid list type")},
      {"ShortWordIsTheFirstMatch", "n 5 NET5\n", shown("n 5 NET5", "\"N\" is invalid list type")},
      {"AboveTheOwnLevel", "region 2 REG2\n", shown("region 2 REG2", "\"REGION\" is invalid list type")},
      {"Master", "MASTER 0 WORLD\n", shown("MASTER 0 WORLD", "\"MASTER\" is invalid list type")},
      {"UnknownType", "Bogus 5 X ; with a comment\n", shown("Bogus 5 X", "\"BOGUS\" is invalid list type")},
      {"TypeCheckedBeforeNumber", "Bogus -1 X\n", shown("Bogus -1 X", "\"BOGUS\" is invalid list type")},
      {"AddressWithoutNode", "HUB 501 HUB501 1:100\n", "ABORT -- NET.CTL:19: Invalid NOTIFY address \"1:100\"\n\n"},
      {"AddressWithZoneZero", "HUB 501 HUB501 0:100/501\n",
       "ABORT -- NET.CTL:19: Invalid NOTIFY address \"0:100/501\"\n\n"},
      // The file name is cut at 12 characters; the rest is read as the address.
      {"FileNameTooLong", "HUB 501 HUB501.TXTABCDE\n", "ABORT -- NET.CTL:19: Invalid NOTIFY address \"CDE\"\n\n"},
      {"AddressCheckedBeforeNumber", "HUB -1 HUB501 x\n", "ABORT -- NET.CTL:19: Invalid NOTIFY address \"x\"\n\n"},
      {"NegativeNumber", "HUB -1 HUB501\n", shown("HUB -1 HUB501", "\"-1\" is invalid list number")},
      {"NegativeNumberWithAddress", "NODE -77 NODE77 100/77\n",
       shown("NODE -77 NODE77 100/77", "\"-77\" is invalid list number")},
      // A number beyond the range of int is not taken for another one.
      {"NumberBeyondInt", "HUB 99999999999 HUB501\n",
       shown("HUB 99999999999 HUB501", "\"99999999999\" is invalid list number")},
  };
}

class TableFault : public IntakeTree, public ::testing::WithParamInterface<FaultCase> {};

// The whole table is checked before the run begins: a faulty line stops it
// before any upload is moved, any receipt written or any list begun.
TEST_P(TableFault, EndsTheRunWith255) {
  const FaultCase& c = GetParam();
  write("NL/UP/HUB500.077", hub500_in());
  write("NL/UP/HUB600.077", hub_line_in(600));

  const auto result = run_net("HUB 500 HUB500\n; the next line is faulty\n\n" + c.line + "HUB 600 HUB600\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(after_banner(result.err), host_paths(c.abort, dir.path().string()));
  EXPECT_EQ(result.out, host_paths("", dir.path().string()));
  EXPECT_EQ(read("NL/UP/HUB500.077"), hub500_in());
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/NET.CTL", "NL/UP/HUB500.077", "NL/UP/HUB600.077"}));
}

INSTANTIATE_TEST_SUITE_P(IntakeTable, TableFault, ::testing::ValuesIn(fault_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Number 0 is a valid sub-segment number; a line of blanks and comments only
// is skipped.
TEST_F(IntakeTree, NumberZeroIsAccepted) {
  const auto result = run_net("   \t  ; nothing here\nHUB 0 HUB0\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, host_paths(processing_out("No file found for Hub 0 file HUB0\n", net100_body()), dir.path().string()));
}

// --- Notify addresses ----------------------------------------------------

// A notify address written in the table replaces the default; one in
// another zone is sent through the own zone's gateway with an INTL line.
TEST_F(IntakeTree, NetworkListNotifiesNetSlashNumberOrTheGivenAddress) {
  write("NL/UP/HUB500.077", hub500_in());
  write("NL/UP/HUB600.077", hub_line_in(600));
  write("NL/MAIL/HUB700.077", hub_line_in(700));

  const auto result = run_net("HUB 500 HUB500\nHUB 600 HUB600 100/6\nHUB 700 HUB700 2:250/10\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list() + hub_line(600) + hub_line(700))));
  EXPECT_EQ(read("NL/MSG/1.MSG"), notification({"HUB500.077 received", 100, 500}, receipt_body("HUB500.077")));
  EXPECT_EQ(read("NL/MSG/2.MSG"), notification({"HUB600.077 received", 100, 6}, receipt_body("HUB600.077")));
  EXPECT_EQ(read("NL/MSG/3.MSG"), notification({"HUB700.077 received", 1, 2},
                                               "\x01INTL 2:250/10 1:100/0\r\n" + receipt_body("HUB700.077")));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.077", "NL/MASTER/HUB600.077", "NL/MASTER/HUB700.077",
                                               "NL/MSG/1.MSG", "NL/MSG/2.MSG", "NL/MSG/3.MSG", "NL/NET.CTL",
                                               "NL/OUT/NODELIST.077"}));
}

// The zone coordinator of zone 1 (1:1/0): a region's receipt goes to the
// region's number as net, node 0.
TEST_F(IntakeTree, ZoneListNotifiesRegionSlashZero) {
  write("NL/ZONE.CTL",
        "MAKE ZONE 1\nNETADDRESS 1:1/0\nPUBLISH FRIDAY\nMASTER MASTER\nUPLOADS UP\nOUTPATH OUT\nOUTFILE ZONE1\n"
        "MESSAGES MSG\nNOTIFY RECEIPT\n"
        "DATA\nZone,1,Zone_1,America,Zed_Op,1-111-111-1111,9600,CM\nFILES\n"
        "REGION 10 REG10\nREGION 20 REG20.TXT\n");
  write("NL/UP/REG10.077", "Region,10,Region_10,East,Reg_Op,1-111-111-1110,9600\n"
                           "Host,1001,Net_1001,Boston,Host_Op,1-111-111-1001,9600\n");
  write("NL/UP/REG20.TXT", "Region,20,Region_20,West,Reg_Op,1-111-111-1120,9600\n");

  const auto result = run({"ZONE.CTL"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string body = crlf({";", "Zone,1,Zone_1,America,Zed_Op,1-111-111-1111,9600,CM", ";",
                                 "Region,10,Region_10,East,Reg_Op,1-111-111-1110,9600,", ";",
                                 "Host,1001,Net_1001,Boston,Host_Op,1-111-111-1001,9600,", ";",
                                 "Region,20,Region_20,West,Reg_Op,1-111-111-1120,9600,"});
  EXPECT_EQ(read("NL/OUT/ZONE1.077"), list_file(header_077("Zone"), body));
  EXPECT_EQ(result.out, host_paths(begin_line("ZONE1") +
                            "Processing Region     10 -- file C:\\NL\\UP\\REG10.077\n"
                            "Receipt 1.MSG to 1:10/0\n"
                            "Moving \"C:\\NL\\UP\\REG10.077\" to \"C:\\NL\\MASTER\\REG10.077\"\n"
                            "Processing Region     20 -- file C:\\NL\\UP\\REG20.TXT\n"
                            "Receipt 2.MSG to 1:20/0\n"
                            "Moving \"C:\\NL\\UP\\REG20.TXT\" to \"C:\\NL\\MASTER\\REG20.TXT\"\n" +
                            crc_line(body), dir.path().string()));
  const MessageHeaderFields region10{"REG10.077 received", 10, 0, 1, 0};
  const MessageHeaderFields region20{"REG20.TXT received", 20, 0, 1, 0};
  EXPECT_EQ(read("NL/MSG/1.MSG"), notification(region10, receipt_body("REG10.077")));
  EXPECT_EQ(read("NL/MSG/2.MSG"), notification(region20, receipt_body("REG20.TXT")));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/REG10.077", "NL/MASTER/REG20.TXT", "NL/MSG/1.MSG",
                                               "NL/MSG/2.MSG", "NL/OUT/ZONE1.077", "NL/ZONE.CTL"}));
}

// A net's receipt goes to the net's host, number/0, whether the net sends
// to a region or straight to its zone; the console names the message and
// where it goes.
struct TableNetReceiptCase {
  const char* name;
  const char* make;     // MAKE statement
  const char* own;      // NETADDRESS
  const char* keyword;  // the own segment's first statement
  int net;
};

class TableNetReceipt : public IntakeTree, public ::testing::WithParamInterface<TableNetReceiptCase> {};

TEST_P(TableNetReceipt, GoesToTheNetsHost) {
  const TableNetReceiptCase& c = GetParam();
  const std::string net = std::to_string(c.net);
  write("NL/LIST.CTL", std::string("MAKE ") + c.make + "\nNETADDRESS " + c.own +
                           "\nPUBLISH FRIDAY\nMASTER MASTER\nUPLOADS UP\nOUTPATH OUT\nOUTFILE LIST\n"
                           "MESSAGES MSG\nNOTIFY RECEIPT\nDATA\n" + c.keyword +
                           ",Coord_Place,Here,Op,1-111-111-1111,9600,CM\nFILES\nNETWORK " + net + " NET" + net + "\n");
  write("NL/UP/NET" + net + ".077", "Host," + net + ",Net_" + net + ",There,Host_Op,1-111-111-2222,9600\n");

  const auto result = run({"LIST.CTL"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Receipt 1.MSG to 9:" + net + "/0\n"), std::string::npos) << result.out;
  const std::string message = read("NL/MSG/1.MSG");
  const int own_net = std::string(c.own) == "9:9/0" ? 9 : 93;
  EXPECT_EQ(message.substr(0, 190),
            message_header_bytes({"NET" + net + ".077 received", c.net, 0, own_net, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    IntakeTree, TableNetReceipt,
    ::testing::Values(TableNetReceiptCase{"UnderARegion", "REGION 93", "9:93/0", "Region,93", 931},
                      TableNetReceiptCase{"UnderAZone", "ZONE 9", "9:9/0", "Zone,9", 932}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A composite list of zone 2's coordinator (2:2/0) takes in zone 1: the
// receipt goes to zone 1's coordinator 1:1/0, through the own zone's gateway
// into zone 1 and with an INTL line, as if the table had named the address.
TEST_F(IntakeTree, ZoneReceiptGoesToTheZonesCoordinator) {
  write("NL/ALL.CTL", "MAKE COMPOSITE\nNETADDRESS 2:2/0\nPUBLISH FRIDAY\nMASTER MASTER\nUPLOADS UP\n"
                      "OUTPATH OUT\nOUTFILE NODELIST\nMESSAGES MSG\nNOTIFY RECEIPT\nFILES\nZONE 1 ZONE1\n");
  write("NL/UP/ZONE1.077", "Zone,1,Zone_1,America,Zed_Op,1-111-111-1111,9600,CM\n");

  const auto result = run({"ALL.CTL"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Receipt 1.MSG to 1:1/0\n"), std::string::npos) << result.out;
  EXPECT_EQ(read("NL/MSG/1.MSG"), message_header_bytes({"ZONE1.077 received", 2, 1, 2, 0}) +
                                      "\001INTL 1:1/0 2:2/0\r\n" + receipt_body("ZONE1.077") + '\0');
}

// The hub coordinator of hub 500 (1:100/500) has no default address for
// its nodes: without an address in the table no receipt, not even of an
// error, is written; with one, it is.
TEST_F(IntakeTree, HubListNotifiesOnlyGivenAddresses) {
  write("NL/HUB.CTL",
        "MAKE HUB 500\nNETADDRESS 1:100/500\nPUBLISH FRIDAY\nMASTER MASTER\nUPLOADS UP\nBADFILES BAD\n"
        "OUTPATH OUT\nOUTFILE HUB500\nMESSAGES MSG\nNOTIFY RECEIPT\n"
        "DATA\n" +
            hub_line_in() +
            "FILES\n"
            "NODE 501 NODE501\n"
            "NODE 502 NODE502 1:100/502\n"
            "NODE 503 NODE503\n");
  write("NL/UP/NODE501.077", node_line_in(501));
  write("NL/UP/NODE502.077", node_line_in(502));
  write("NL/UP/NODE503.077", node_line_in(504));  // the wrong node: rejected

  const auto result = run({"HUB.CTL"});
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  const std::string body = hub_line() + node_line(501) + node_line(502);
  EXPECT_EQ(read("NL/OUT/HUB500.077"), list_file(header_077("Hub"), body));
  EXPECT_EQ(result.out, host_paths(begin_line("HUB500") +
                            "Processing Node      501 -- file C:\\NL\\UP\\NODE501.077\n"
                            "Moving \"C:\\NL\\UP\\NODE501.077\" to \"C:\\NL\\MASTER\\NODE501.077\"\n"
                            "Processing Node      502 -- file C:\\NL\\UP\\NODE502.077\n"
                            "Receipt 1.MSG to 1:100/502\n"
                            "Moving \"C:\\NL\\UP\\NODE502.077\" to \"C:\\NL\\MASTER\\NODE502.077\"\n"
                            "Processing Node      503 -- file C:\\NL\\UP\\NODE503.077\n"
                            ",504,Node_504,There,Op,1-234-567-504,2400,\n"
                            "NODE503.077 -- Expected \"Node 503\", got \"Node 504\"\n"
                            "Fatal error(s) caused file \"NODE503.077\" to be rejected\r\n"
                            "Moving \"C:\\NL\\UP\\NODE503.077\" to \"C:\\NL\\BAD\\NODE503.077\"\n"
                            "No other file found for Node 503 file NODE503\n" +
                            crc_line(body), dir.path().string()));
  const MessageHeaderFields node502{"NODE502.077 received", 100, 502, 100, 500};
  EXPECT_EQ(read("NL/MSG/1.MSG"), notification(node502, receipt_body("NODE502.077")));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/NODE503.077", "NL/HUB.CTL", "NL/MASTER/NODE501.077",
                                               "NL/MASTER/NODE502.077", "NL/MSG/1.MSG", "NL/OUT/HUB500.077"}));
}

}  // namespace
}  // namespace vx::e2e
