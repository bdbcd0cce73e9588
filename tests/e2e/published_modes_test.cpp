// Every file a run publishes ends up with the permissions of a file the
// process creates, 0666 less the umask, whichever program made it: the list,
// the difference file, the ARC archives (which arc writes as its private
// temporary file), the merged list, the batch file and the messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/publish_fixture.h"

namespace vx::publish_e2e {
namespace {

class PublishedModes : public ::testing::TestWithParam<mode_t> {};

TEST_P(PublishedModes, AreThoseOfTheUmask) {
  if (!fs::exists(host_program("arc"))) GTEST_SKIP() << "arc is not installed";
  PublishTree tree;
  tree.dir.mkdir("UP");
  tree.tail = "FILES\nHUB 500 HUB500\n";
  tree.dir.write("UP/HUB500.077", "Hub,500,Hub_500,There,Op,1-234-567-500,9600\n,501,N,L,O,1-234-567-501,2400\n");
  tree.dir.write("NODELIST.070", ";A Testnet Nodelist for Friday, March 10, 2000 -- Day number 070 : 12345\r\n"
                                 "Zone,1,Zone_1,Place,Op,1-555-555-1,9600,\r\n;\r\n"
                                 "Host,100,Old,Place,Op,1-555-555-100,9600,\r\n;\r\n\x1A");

  const mode_t mask = GetParam();
  const mode_t old_mask = ::umask(mask);
  const auto result = tree.run("UPLOADS UP\nOUTDIFF NODEDIFF\nSUBMIT 10/0\nNOTIFY RECEIPT\nMERGE\n");
  ::umask(old_mask);
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  std::vector<std::string> published = {"NLBATCH.BAT", "NODELIST.999"};
  for (const auto& name : tree.out_names()) {
    if (name != "NODELIST.070") published.push_back("OUT/" + name);
  }
  for (const auto& name : tree.message_names()) published.push_back("MSG/" + name);
  EXPECT_EQ(published, (std::vector<std::string>{"NLBATCH.BAT", "NODELIST.999", "OUT/NODEDIFF.A77",
                                                 "OUT/NODELIST.077", "OUT/NODELIST.A77", "MSG/1.MSG",
                                                 "MSG/2.MSG"}));
  const auto expected = static_cast<fs::perms>(0666 & ~mask);
  for (const auto& name : published) {
    EXPECT_EQ(fs::status(tree.dir.path() / name).permissions(), expected) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Umask, PublishedModes, ::testing::Values(mode_t{022}, mode_t{027}));

}  // namespace
}  // namespace vx::publish_e2e
