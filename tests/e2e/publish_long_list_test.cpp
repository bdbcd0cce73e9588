// A list longer than one comparison chunk (16200 lines) through the real
// binary: the difference file must still rebuild this week's list from last
// week's, with the changes found on both sides of the chunk boundary.
#include "e2e/publish_fixture.h"

namespace vx::publish_e2e {
namespace {

// A word of six capitals that differs from node to node.
std::string word(unsigned n, unsigned salt) {
  std::uint32_t x = n * 2654435761u + salt * 40503u;
  std::string s;
  for (unsigned i = 0; i < 6; ++i) {
    s += static_cast<char>('A' + x % 26);
    x = x / 26 + (n + i) * 7 + salt;
  }
  return s;
}

std::string fields(unsigned n, unsigned name_salt) {
  return std::to_string(n) + "," + word(n, name_salt) + "," + word(n, 2) + ",Op_" + word(n, 3) + ",1-" +
         std::to_string(100 + n % 900) + "-" + std::to_string(n) + ",2400";
}

TEST(PublishLongList, DifferenceAcrossChunksRebuildsTheList) {
  // Last week: nodes 1 to 17499. This week: every 997th node gone, every
  // 1601st renamed, the block 16100-16149 moved near the top (across the
  // chunk boundary), nodes 17500-17599 added at the end.
  std::vector<unsigned> old_nodes;
  for (unsigned n = 1; n < 17500; ++n) old_nodes.push_back(n);
  std::vector<unsigned> kept;
  std::vector<unsigned> block;
  for (unsigned n : old_nodes) {
    if (n % 997 == 0) continue;
    (n >= 16100 && n < 16150 ? block : kept).push_back(n);
  }
  std::vector<unsigned> new_nodes(kept.begin(), kept.begin() + 500);
  new_nodes.insert(new_nodes.end(), block.begin(), block.end());
  new_nodes.insert(new_nodes.end(), kept.begin() + 500, kept.end());
  for (unsigned n = 17500; n < 17600; ++n) new_nodes.push_back(n);

  const std::string host_line = "Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\r\n";
  std::string old_body = kCopyright + ";\r\n" + host_line;
  for (unsigned n : old_nodes) old_body += "," + fields(n, 1) + ",\r\n";
  std::string new_body = kCopyright + ";\r\n" + host_line;
  std::string data = kHostIn;
  for (unsigned n : new_nodes) {
    const unsigned salt = n % 1601 == 0 ? 9 : 1;
    new_body += "," + fields(n, salt) + ",\r\n";
    data += "," + fields(n, salt) + "\n";
  }

  PublishTree tree;
  tree.dir.write("OUT/NODELIST.070", list_file(kHeader070, old_body));
  tree.tail = "DATA\n" + data;
  const auto result = tree.run("OUTDIFF NODEDIFF\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string list = list_file(kHeader077, new_body);
  ASSERT_EQ(tree.out("NODELIST.077"), list);

  const auto members = tree.archive("NODEDIFF.A77");
  ASSERT_EQ(members.count("NODEDIFF.077"), 1u);
  const std::string& diff = members.at("NODEDIFF.077");
  const auto rebuilt = apply_difference(tree.out("NODELIST.070"), diff);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(*rebuilt, text_lines(list));
  // The unchanged lines are kept, not sent again: besides the header and
  // copyright lines, only the moved block, the renamed and the new nodes
  // are inserted.
  const std::vector<std::string> lines = text_lines(diff);
  std::size_t inserted = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t count = std::stoul(lines[i].substr(1));
    if (lines[i][0] == 'A') {
      inserted += count;
      i += count;
    }
  }
  EXPECT_LE(inserted, 2u + 50u + 20u + 100u) << "lines inserted of " << text_lines(list).size();
}

}  // namespace
}  // namespace vx::publish_e2e
