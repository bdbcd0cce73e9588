// The difference file as a receiver applies it: ifcico's nlpatch, written
// by others, rebuilds this week's list from last week's with the file the
// real binary made, and the CRC it checks agrees. The lists hold lines of
// 158, 159, 161, 318 and 500 characters, kept, dropped and inserted (nlpatch
// itself takes lines of up to about 509 characters; lines up to the 1,024
// characters of a list line are tested with the program's own applier).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/publish_fixture.h"

namespace vx::publish_e2e {
namespace {

constexpr const char* kNlpatch = "/usr/lib/ifmail/nlpatch";

// A node line of exactly n characters (without its line end), its flags
// filling it up with fill.
std::string peer_node_of_length(int node, std::size_t n, char fill = 'F') {
  std::string line = "," + std::to_string(node) + ",Node,There,Op,1-234-567-" + std::to_string(node) + ",2400,";
  return line + std::string(n - line.size(), fill);
}

TEST(NlpatchPeer, AppliesTheDifferenceFileOverLongLines) {
  if (!fs::exists(kNlpatch)) GTEST_SKIP() << "ifcico's nlpatch is not installed";
  const std::string n158 = peer_node_of_length(2, 158);
  const std::string n159 = peer_node_of_length(3, 159);
  const std::string n159_changed = peer_node_of_length(3, 159, 'G');
  const std::string n161 = peer_node_of_length(4, 161);
  const std::string n318 = peer_node_of_length(5, 318);
  const std::string n500 = peer_node_of_length(6, 500);
  const std::string n500_new = peer_node_of_length(9, 500, 'H');
  const std::string n161_new = peer_node_of_length(10, 161, 'J');

  // Last week: node 1, the long lines, node 7. This week: node 1 dropped,
  // the 159-character line changed, two long lines inserted, node 8 added.
  const std::string old_body = kCopyright + ";\r\n" + kHost + node(1, "Node_One") + n158 + "\r\n" + n159 + "\r\n" +
                               n161 + "\r\n" + n318 + "\r\n" + n500 + "\r\n" + node(7, "Node_Seven");
  const std::string new_body = kCopyright + ";\r\n" + kHost + n158 + "\r\n" + n159_changed + "\r\n" + n161 +
                               "\r\n" + n500_new + "\r\n" + n318 + "\r\n" + n161_new + "\r\n" + n500 + "\r\n" +
                               node(7, "Node_Seven") + node(8, "Node_Eight");
  const std::string data = kHostIn + n158 + "\n" + n159_changed + "\n" + n161 + "\n" + n500_new + "\n" + n318 +
                           "\n" + n161_new + "\n" + n500 + "\n" + node_in(7, "Node_Seven") +
                           node_in(8, "Node_Eight");

  PublishTree tree;
  tree.dir.write("OUT/NODELIST.070", list_file(kHeader070, old_body));
  tree.tail = "DATA\n" + data;
  const auto result = tree.run("OUTDIFF NODEDIFF\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string list = list_file(kHeader077, new_body);
  ASSERT_EQ(tree.out("NODELIST.077"), list);
  const auto members = tree.archive("NODEDIFF.A77");
  ASSERT_EQ(members.count("NODEDIFF.077"), 1u);
  const std::string diff = members.at("NODEDIFF.077");
  // Every long line counts as one: the commands are those of whole lines.
  EXPECT_NE(diff.find("\r\nC2\r\nD1\r\nC1\r\nD1\r\nA1\r\n" + n159_changed + "\r\nC1\r\nA1\r\n" + n500_new +
                      "\r\nC1\r\nA1\r\n" + n161_new + "\r\nC2\r\nA1\r\n" + node(8, "Node_Eight")),
            std::string::npos)
      << diff;

  // nlpatch, with a configuration of its own, in a directory of its own.
  test::TempDir peer;
  peer.write("config", "logfile\t" + peer.host("iflog") + "\ndebugfile\t" + peer.host("ifdebug") +
                           "\naddress\t2:999/999\noutbound\t" + peer.host("outb") + "\ninbound\t" +
                           peer.host("inb") + "\nnodelist\t" + peer.host("nl") + "\n");
  peer.write("nodelist.070", tree.out("NODELIST.070"));
  peer.write("nodediff.077", diff);
  const auto patched =
      test::run_process(kNlpatch, {"-I", peer.host("config"), "nodelist.070", "nodediff.077"}, peer.path().string());
  ASSERT_EQ(patched.status, 0) << patched.out << patched.err << (peer.exists("iflog") ? peer.read("iflog") : "");
  ASSERT_TRUE(peer.exists("nodelist.077"));
  EXPECT_EQ(text_lines(peer.read("nodelist.077")), text_lines(list));
}

}  // namespace
}  // namespace vx::publish_e2e
