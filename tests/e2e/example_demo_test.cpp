// The bundled example network, run as `make demo` runs it: two weekly issues
// of ExampleNet. The second issue is compared byte for byte with the list a
// coordinator of that net should publish, and the files each directory keeps
// afterwards are the ones the weekly cycle leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace vx::test {
namespace {

// The iterator gives no fixed order, so the names are sorted by byte value; a literal list
// compared with the result must be in that order too, as HUB500.338 before HUB500.345.
// Subdirectories are listed like files, and a directory that does not exist throws.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The last line gets its CR LF as well, so a joined body can be followed directly by the
// end-of-file byte.
std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

TEST(ExampleDemo, TwoWeeklyIssuesOfExampleNet) {
  // Only this exact path counts: an arc elsewhere on PATH still skips the test. The skip returns
  // at once, before a scratch directory is made.
  if (!std::filesystem::exists("/usr/bin/arc")) GTEST_SKIP() << "arc is not installed";
  TempDir tmp;
  const std::string work = tmp.host("demo");
  ProcessResult r = run_process("/bin/sh", {std::string(VORLIX_SOURCE_DIR) + "/examples/demo.sh", vorlix_binary()},
                                tmp.path().string(), {{"DEMO_DIR", work}});
  // The script itself must end with 0 although runs inside it end with 1 and 2; those statuses are
  // looked for in the text it prints. Without this success the files read below may not exist,
  // hence the assertion that stops the test.
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("(exit status 1)"), std::string::npos);  // week 1: a faulty line in Hub 600
  EXPECT_NE(r.out.find("(exit status 2)"), std::string::npos);  // week 2: Node 77 rejected

  // The refused entry 602 keeps its place between 601 and 603 as two ;E lines: "555-0002" has two
  // parts, one short of three.
  const std::string body = crlf({
      ";S Nodelist of ExampleNet, Net 123 of Region 25, Zone 2.",
      ";S Copyright 2026 by the ExampleNet coordinators. Members may copy and pass on",
      ";S this list within the network; any other use needs the coordinators' consent.",
      ";S",
      ";S Send updates for your hub to 2:123/0 before Thursday noon.",
      ";S Lines beginning ;E in this list mark entries that were refused.",
      ";S",
      ";",
      "Host,123,ExampleNet_Gateway,Riverton,Ann_Host,2-555-123-0000,9600,CM,XA,IBN",
      ",1,Riverton_BBS,Riverton,Bob_Miller,2-555-123-0001,9600,CM,XA",
      ",2,Lakeside_Point,Lakeside,Carla_Diaz,2-555-123-0002,2400,XA",
      ",3,Attic_System,Riverton,Dan_Quist,2-555-123-0000,9600,XA,PVT",
      "Hold,4,Summer_House,Bayview,Eve_Stone,2-555-123-0004,9600,",
      "Down,5,Old_Tower,Riverton,Fay_Lund,2-555-123-0005,9600,",
      "Hub,500,Northside_Hub,Northside,Gus_Hall,2-555-500-0000,9600,CM,XA",
      ",501,North_One,Northside,Hal_Ivers,2-555-500-0001,9600,XA",
      ",502,North_Two,Northside,Ike_Jonas,2-555-500-0002,9600,V34",
      ",503,North_Three,Northside,Jo_King,2-555-500-0003,9600,XA",
      "Hub,600,Southside_Hub,Southside,Kim_Lee,2-555-600-0000,9600,CM",
      ",601,South_One,Southside,Lou_Mart,2-555-600-0001,9600,XA",
      ";E ,602,South_Two,Southside,Max_Nye,555-0002,9600,XA",
      ";E  -- Phone number \"555-0002\" has fewer than 3 parts",
      ",603,South_Three,Southside,Ned_Orr,2-555-600-0003,9600,XA",
      ";S",
      ";S End of the ExampleNet segment.",
  });
  // The CRC covers the body with its ;S and ;E lines, but neither the header nor the closing 0x1A.
  // December 11 is day 334 + 11 = 345 of 2026.
  const std::string expected =
      ";A Host Nodelist for Friday, December 11, 2026 -- Day number 345 : " + crc5(body) + "\r\n" + body + "\x1A";
  EXPECT_EQ(read_file(work + "/out/NET123.345"), expected);

  // Both lists stay, 345 and the one of 345 - 7 = 338, but the A45 files stand alone: one left
  // from the first week would fail the comparison.
  EXPECT_EQ(names_in(work + "/out"),
            (std::vector<std::string>{"NET123.338", "NET123.345", "NET123.A45", "NETDIFF.A45"}));
  EXPECT_EQ(names_in(work + "/master"),
            (std::vector<std::string>{"CPYRIGHT.TXT", "EPILOG.TXT", "HUB500.338", "HUB500.345", "HUB600.345",
                                      "NET123.TXT", "PROLOG.TXT"}));
  EXPECT_EQ(names_in(work + "/bad"), (std::vector<std::string>{"NODE77.TXT"}));
  EXPECT_EQ(names_in(work + "/uploads"), (std::vector<std::string>{}));
  // The day numbers are passed digit by digit, the new issue before the old one: 345 and 338
  // become 3 4 5 3 3 8.
  EXPECT_EQ(read_file(work + "/AFTER.BAT"),
            "UPDNET.BAT " + tmp.program("demo") + "\\OUT\\NET123 " + tmp.program("demo") +
                "\\OUT\\NETDIFF 3 4 5 3 3 8\r\n");
}

}  // namespace
}  // namespace vx::test
