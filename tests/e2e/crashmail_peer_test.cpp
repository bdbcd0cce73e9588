// The file-attach message that sends the issue, as a tosser written by
// others takes it: crashmail exports it from this system's message
// directory, and the next coordinator's crashmail tosses the packet into
// its netmail area and keeps the message (a message without text it kills
// as empty, attachment and all).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/publish_fixture.h"

namespace vx::publish_e2e {
namespace {

constexpr const char* kCrashmail = "/usr/bin/crashmail";

// A crashmail configuration for the system aka, whose netmail area is the
// message directory netmail, the rest below root.
std::string crashmail_prefs(const std::string& root, const std::string& aka, const std::string& netmail,
                            const std::string& extra) {
  for (const char* d : {"in", "out", "tmp", "pkt"}) fs::create_directories(root + "/" + d);
  return "SYSOP \"Sys Op\"\nLOGFILE \"" + root + "/log\"\nLOGLEVEL 6\nDUPEFILE \"" + root +
         "/dupes\" 200\nDUPEMODE IGNORE\nSTATSFILE \"" + root + "/stats\"\nINBOUND \"" + root +
         "/in\"\nOUTBOUND \"" + root + "/out\"\nTEMPDIR \"" + root + "/tmp\"\nCREATEPKTDIR \"" + root +
         "/tmp\"\nPACKETDIR \"" + root + "/pkt\"\nAKA " + aka + "\n" + extra + "NETMAIL \"NETMAIL\" " + aka +
         " MSG \"" + netmail + "\"\n";
}

TEST(CrashmailPeer, TossesTheFileAttachAndKeepsIt) {
  if (!fs::exists(kCrashmail)) GTEST_SKIP() << "crashmail is not installed";
  PublishTree tree;
  // Unix tossers export only lower-case *.msg names.
  const auto result = tree.run("NAMES LOWER\nSEND 1:10/0\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  ASSERT_EQ(tree.message_names(), (std::vector<std::string>{"2.msg"}));

  // This system, 1:100/0, exports the message towards 1:10/0.
  const std::string here = tree.dir.host("here");
  const std::string there = tree.dir.host("there");
  tree.dir.write("here.prefs", crashmail_prefs(here, "1:100/0", tree.dir.host("MSG"),
                                               "NODE 1:10/0 \"\" \"\"\nROUTE \"*:*/*.*\" \"1:10/0\" 1:100/0\n"));
  const auto scan = test::run_process(kCrashmail, {"SETTINGS", tree.dir.host("here.prefs"), "SCAN"},
                                      tree.dir.path().string());
  ASSERT_EQ(scan.status, 0) << scan.out << scan.err;
  EXPECT_NE(scan.out.find("Netmail is fileattach"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("1 message exported"), std::string::npos) << scan.out;
  const std::string packet = here + "/out/000a0000.dut";  // netmail for 1:10/0, direct
  ASSERT_TRUE(fs::exists(packet)) << scan.out;

  // The next coordinator tosses the packet into its netmail area.
  fs::create_directories(there + "/netmail");
  tree.dir.write("there.prefs", crashmail_prefs(there, "1:10/0", there + "/netmail", "NODE 1:100/0 \"\" \"\"\n"));
  fs::copy_file(packet, there + "/in/00000001.pkt");
  const auto toss = test::run_process(kCrashmail, {"SETTINGS", tree.dir.host("there.prefs"), "TOSS"},
                                      tree.dir.path().string());
  ASSERT_EQ(toss.status, 0) << toss.out << toss.err;
  EXPECT_EQ(toss.out.find("Killed empty netmail"), std::string::npos) << toss.out;
  EXPECT_NE(toss.out.find("Imported messages:      1"), std::string::npos) << toss.out;
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(there + "/netmail")) kept.push_back(e.path().filename().string());
  ASSERT_EQ(kept.size(), 1u) << toss.out;
  // The message as kept there: from Vorlix, the file attached (named as it
  // arrives, without this system's path), the line that names it.
  const std::string message = test::read_file(there + "/netmail/" + kept[0]);
  ASSERT_GT(message.size(), 190u);
  EXPECT_EQ(message.substr(0, 7), std::string("Vorlix\0", 7));
  EXPECT_EQ(message.substr(72, message.find('\0', 72) - 72), "nodelist.077");
  EXPECT_NE(message.find("Nodelist update attached: nodelist.077\r"), std::string::npos) << message;
}

}  // namespace
}  // namespace vx::publish_e2e
