// An entry published all the same, through the real binary: a sysop name
// with bytes above 127 goes into the list as '?', and the hub hears of it
// in its receipt, the coordinator on the console and on the report page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/intake_e2e_fixture.h"

namespace vx::e2e {
namespace {

TEST_F(IntakeTree, EightBitNameIsPublishedAsQuestionMarksAndToldOfPerEntry) {
  dir.mkdir("NL/REPORT");
  write("NL/UP/HUB500.TXT", hub_line_in() + ",501,M\xfcller_BBS,K\xf6ln,Op,1-234-567-501,2400\n" + node_line_in(502));
  const auto result = run_net("HUB 500 HUB500\n", {}, "REPORT REPORT\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string published = ",501,M?ller_BBS,K?ln,Op,1-234-567-501,2400,\r\n";
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub_line() + published + node_line(502))));
  const std::string said = "Characters above 127 in the system name and location are published as \"?\"";
  EXPECT_NE(result.out.find("\n,501,M?ller_BBS,K?ln,Op,1-234-567-501,2400,\nHUB500.TXT -- Warning -- " + said + "\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.TXT received", 100, 500, 100, 0},
                         receipt_body("HUB500.TXT") + "\r\nPublished as they are, but please note:\r\n\r\n" +
                             published + " -- " + said + "\r\n\r\n"));

  // The page's table of refused entries has the entry as it came, and that
  // it was published.
  const std::string page = read("NL/REPORT/nodelist-077.html");
  const std::size_t row = page.find("published, with a warning");
  ASSERT_NE(row, std::string::npos) << page;
  const std::string tr = page.substr(page.rfind("<tr>", row), page.find("</tr>", row) - page.rfind("<tr>", row));
  EXPECT_NE(tr.find("<td class=\"n\">2</td>"), std::string::npos) << tr;  // its line
  EXPECT_NE(tr.find("Characters above 127 in the system name and location are published as &quot;?&quot;"),
            std::string::npos)
      << tr;
  EXPECT_EQ(page.find("No entry was refused"), std::string::npos);
}

}  // namespace
}  // namespace vx::e2e
