// Entry lines longer than 159 characters, through the real binary
// and its file reader: lines up to 1,024 characters are published whole, a
// longer one is refused whole (its tail never comes back as a line of its
// own), and every faulty line is echoed with at most 200 characters.
#include <gtest/gtest.h>

#include <string>

#include "e2e/intake_e2e_fixture.h"

namespace vx::e2e {
namespace {

// A node line of exactly n characters, its flags filling it up.
std::string node_of_length(int node, std::size_t n) {
  std::string line = "," + std::to_string(node) + ",Node,There,Op,1-234-567-" + std::to_string(node) + ",2400,";
  return line + std::string(n - line.size(), 'F');
}

TEST_F(IntakeTree, LongLinesAreTakenWholeOrRefusedWhole) {
  const std::string n161 = node_of_length(501, 161);
  const std::string n1024 = node_of_length(502, 1024);
  const std::string n1025 = node_of_length(503, 1025);
  const std::string junk = "ET," + std::string(50 * 1024, 'x') + ",,,,,,";
  write("NL/UP/HUB500.077", hub_line_in() + n161 + "\r\n" + n1024 + "\r\n" + n1025 + "\r\n" + junk + "\r\n" +
                                node_line_in(504));

  const auto result = run_net("HUB 500 HUB500\n");
  EXPECT_EQ(result.status, 1) << result.out << result.err;

  const std::string refused = "Line longer than 1024 characters, refused whole";
  const std::string body =
      net100_body(hub_line() + n161 + "\r\n" + n1024 + "\r\n" + ";E " + n1025.substr(0, 200) + "...\r\n" +
                  ";E  -- " + refused + "\r\n" + ";E " + junk.substr(0, 200) + "...\r\n" + ";E  -- " + refused +
                  "\r\n" + node_line(504));
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  // The entries longer than older programs read are published with a word.
  const auto warned = [](const std::string& line, std::size_t n, const std::string& name, const char* end) {
    return (line.size() > 200 ? line.substr(0, 200) + "..." : line) + end + name + " -- Entry of " +
           std::to_string(n) + " characters; older programs read 159 at most" + end;
  };
  EXPECT_EQ(result.out, host_paths(processing_out("Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n" +
                                           warned(n161, 161, "HUB500.077 -- Warning", "\n") +
                                           warned(n1024, 1024, "HUB500.077 -- Warning", "\n") +
                                           n1025.substr(0, 200) + "...\nHUB500.077 -- " + refused + "\n" +
                                           junk.substr(0, 200) + "...\nHUB500.077 -- " + refused + "\n" + kErrorReportLine +
                                           "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                                       body), dir.path().string()));
  EXPECT_EQ(after_banner(result.err), host_paths("", dir.path().string()));
  // The hub learns of them at the end of its error report.
  const std::string message = read("NL/MSG/1.MSG");
  const std::string tail = "\r\nPublished as they are, but please note:\r\n\r\n" + warned(n161, 161, "", "\r\n") +
                           "\r\n" + warned(n1024, 1024, "", "\r\n") + "\r\n" + '\0';
  ASSERT_GT(message.size(), tail.size());
  EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
}

}  // namespace
}  // namespace vx::e2e
