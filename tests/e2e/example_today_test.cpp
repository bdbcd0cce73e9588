// The second example network, Region 24 of ExampleNet as it is run today, run
// as examples/today.sh runs it: Internet-only systems with -Unpublished- and
// baud 300 or 33600, hosts with INA, IBN and IVM flags, flags of the
// network's own, a Region entry of 162 characters. Exactly the planted faults
// are refused; everything else is published byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/expected_bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vx::test {
namespace {

// CR LF follows each line, the last one too, so the result can go straight into the CRC and in
// front of the end-of-file byte.
std::string today_crlf_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Standard output without the lines that name the scratch directory.
std::string without_paths(const std::string& out) {
  // std::getline drops the line feed and the loop puts it back, so blank lines survive. Text that
  // ends without a line feed gains one.
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 can match at the start of the line and nowhere else. "Begin processing
    // REGION24.LST" is therefore kept and compared below, while "Processing ..." goes.
    if (line.rfind("Processing ", 0) == 0 || line.rfind("Moving ", 0) == 0) continue;
    kept += line + "\n";
  }
  return kept;
}

TEST(ExampleToday, RegionOfInternetOnlySystems) {
  TempDir tmp;
  const std::string work = tmp.host("today");
  // DEMO_DIR puts the script's working tree below the temporary directory, where the checks
  // further down look for out, master, bad and uploads.
  ProcessResult r = run_process("/bin/sh", {std::string(VORLIX_SOURCE_DIR) + "/examples/today.sh", vorlix_binary()},
                                tmp.path().string(), {{"DEMO_DIR", work}});
  // Two statuses are checked: the script itself must end with 0, while the status 1 caused by the
  // refused entries can be seen only in the text it prints.
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("(exit status 1)"), std::string::npos) << r.out;

  // The order is that of the refusals in the list and on the console. The first six stand before
  // Hub 20 and the last five after node 21, so a new case moves the indices used in the body.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {",7,Bridge_BBS,Lake_Town,Gil_Ray,-Unpublished-,300,CM,IBN,IBN,INA:bridge.example.org",
       "Flag \"IBN\" written twice"},
      {",8,Quarry_BBS,Lake_Town,Hal_Orr,-Unpublished-,300,CM,,IBN", "Empty flag in \"CM,,IBN\""},
      {",9,Tower_BBS,Lake_Town,Ivy_Ng,-Unpublished-,300,CM,IBN:0,INA:tower.example.org",
       "Invalid flag \"IBN:0\" -- port not in range 1 to 65535"},
      {",3,Mill_Again,Millbrook,Di_Post,-Unpublished-,300,IBN", "Duplicate Node number -- \"3\""},
      {",10,Typo_BBS,Lake_Town,Pia_Kos,-Unpublishd-,300,CM,IBN", "Invalid phone number -- \"-Unpublishd-\""},
      {"ACE,,,,,,,", "Invalid keyword -- \"ACE\""},
      {",22,Cliff_BBS,Northfield,Jon_Ek,-Unpublished-,300,CM,INA:cliff_bbs.example.org",
       "Invalid flag \"INA:cliff_bbs.example.org\" -- bad character in host name"},
      {",23,Dune_BBS,Northfield,Kai_Lo,-Unpublished-,300,IVM:192.0.2.300",
       "Invalid flag \"IVM:192.0.2.300\" -- bad IPv4 address"},
      {",24,Reef_BBS,Northfield,Lu_Pan,-Unpublished-,300,IBN,INA:[2001:db8::g]",
       "Invalid flag \"INA:[2001:db8::g]\" -- bad IPv6 address"},
      {",25,Marsh_BBS,Northfield,Mo_Rye,-Unpublished-,300,CM,IBN,IEM:mo@",
       "Invalid flag \"IEM:mo@\" -- bad e-mail address"},
      {",26,Birch_BBS,Northfield,Liv_Tor,-Unpublished-,300,IBN:birch@example.org",
       "Invalid flag \"IBN:birch@example.org\" -- no e-mail address allowed on this flag"},
  };
  // Refusal i, counted from 0, fills e[2*i] and e[2*i+1]: the duplicate of node 3 is refusal 3 and
  // gives e[6] and e[7].
  std::vector<std::string> e;  // the two ;E lines of each refusal, in order
  std::string console;
  // One table feeds both the list and the console text, so an entry and its message must read the
  // same in both. The file name is fixed because all eleven refusals belong to NET2401.TXT.
  for (const auto& [line, message] : refused) {
    e.push_back(";E " + line);
    e.push_back(";E  -- " + message);
    console += line + "\nNET2401.TXT -- " + message + "\n";
  }

  // Neighbouring literals with no comma between them join into one line, as the Region entry does:
  // 99 characters and 63 make the 162 of the warning below. An entry without flags keeps the comma
  // after its baud rate, as node 6 shows.
  const std::string body = today_crlf_lines({
      ";",
      "Region,24,ExampleNet_Region_24_Lakes_and_Northern_Fields,Lake_Town,Tove_Regional,-Unpublished-,300,"
      "CM,IBN,INA:region24.example.org,IEM:rc24@example.org,U,ENC,PING",
      ";",
      "Host,2401,Lakeside_Net,Lake_Town,Ada_Host,-Unpublished-,300,CM,IBN,INA:net2401.example.org,"
      "IVM:192.0.2.24:3141,U,ENC",
      ",1,Harbour_BBS,Lake_Town,Ben_Ode,-Unpublished-,300,CM,IBN:24555,INA:harbour.example.net,IEM:ben@example.net",
      ",2,Old_Line_BBS,Lake_Town,Cy_Dial,49-30-555-0102,33600,CM,XA,V34,V42B",
      ",3,Mill_Point,Millbrook,Di_Post,-Unpublished-,300,IBN,ITN,ITN:60177,INA:mill.example.org,#09",
      "Pvt,4,Back_Room,Lake_Town,Ola_Fen,-Unpublished-,300,CM,IBN",
      "Hold,5,Summer_Cabin,Lake_Town,Ned_Ash,-Unpublished-,300,INA:cabin.example.org",
      "Down,6,Gone_BBS,Lake_Town,Sal_Old,-Unpublished-,300,",
      e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11],
      "Hub,20,North_Hub,Northfield,Ed_Hub,-Unpublished-,300,CM,INA:hub20.example.org,IBN:24554,IFC",
      ",21,Ferry_System,Northfield,Flo_Net,-Unpublished-,300,IBN,INA:[2001:db8::21]",
      e[12], e[13], e[14], e[15], e[16], e[17], e[18], e[19], e[20], e[21],
      ",27,Modem_Hill,Northfield,Rae_Dial,49-40-555-0127,9600,CM,XA,V32B",
      ";",
      "Host,2402,Fieldside_Net,Field_Town,Uma_Host,49-40-555-0200,33600,CM,XA,V34,IBN,INA:net2402.example.com",
      ",1,Meadow_BBS,Field_Town,Vic_Ray,-Unpublished-,300,CM,IBN,IFC,ITX:ftn@example.com,"
      "INA:[2001:db8:2402::1]:24555",
      ",2,Orchard_BBS,Field_Town,Wyn_Hale,-Unpublished-,300,IBN:24556,INA:orchard.example.com.,"
      "IMI:wyn@orchard.example.com",
  });
  // The CRC covers the body alone, neither this header nor the closing 0x1A. Day 345 is 334 days
  // to the end of November plus 11, and it returns as the extension of the filed segments.
  const std::string expected =
      ";A Region Nodelist for Friday, December 11, 2026 -- Day number 345 : " + crc5(body) + "\r\n" + body + "\x1A";
  EXPECT_EQ(read_file(work + "/out/REGION24.LST"), expected);

  // The status text is cut off here, since the comparison below covers the whole console output up
  // to it.
  const std::string run_out = r.out.substr(0, r.out.find("(exit status"));
  // The summary block stays in this comparison. Its 14 entries can be counted in the body: the 7
  // nodes are 1, 2, 3, 21 and 27 of net 2401 and 1 and 2 of net 2402. Refused entries are not
  // among them.
  EXPECT_EQ(without_paths(run_out),
            "======== Friday 11 December 2026: Region 24 ========\n"
            "Begin processing REGION24.LST -- 10:00, Friday, December 11, 2026\n\n"
            // The own Region line is published, but is longer than older programs read.
            "Region,24,ExampleNet_Region_24_Lakes_and_Northern_Fields,Lake_Town,Tove_Regional,-Unpublished-,300,"
            "CM,IBN,INA:region24.example.org,IEM:rc24@example.org,U,ENC,PING\n"
            "VORLIX.CTL -- Warning -- Entry of 162 characters; older programs read 159 at most\n" +
                console +
                "\nSummary of the run:\n"
                "Network  2401 -- received NET2401.TXT (plain file, uploads); 11 entries refused\n"
                "Network  2402 -- received NET2402.TXT (plain file, uploads)\n"
                "Entries in the list: 14 -- Region 1, Host 2, Hub 1, Node 7, Pvt 1, Hold 1, Down 1\n"
                "Entries refused: 11\n"
                "Messages written: 0\n"
                "\nCRC = " + crc5(body) + "\n\n");
  // Both segments were taken (one with errors) and filed under this issue.
  EXPECT_TRUE(std::filesystem::exists(work + "/master/NET2401.345"));
  EXPECT_TRUE(std::filesystem::exists(work + "/master/NET2402.345"));
  // Refused entries alone do not send a segment to bad, even eleven of them. is_empty throws when
  // the directory is missing, so both directories must exist as well as be empty.
  EXPECT_TRUE(std::filesystem::is_empty(work + "/bad"));
  EXPECT_TRUE(std::filesystem::is_empty(work + "/uploads"));
}

}  // namespace
}  // namespace vx::test
