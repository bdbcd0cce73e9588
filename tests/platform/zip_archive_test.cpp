// ZIP archives made and read in process: what another reader finds in them,
// moving versus adding, limits, and lower-case host names for new files.
#include "platform/zip_archive.h"

#include <algorithm>
#include <filesystem>

#include "platform_fixture.h"
#include "support/process.h"
#include "support/zip_maker.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

class ZipArchiveTest : public PlatformTest {
 protected:
  void SetUp() override {
    tmp.mkdir("OUT");
    make_env();
  }
  std::vector<std::string> names(const std::string& sub) const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(tmp.host(sub))) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
};

// A list and a difference file packed as the publishing does: libarchive
// reads back the very bytes and Debian's unzip finds the archive sound.
TEST_F(ZipArchiveTest, PackedArchiveReadsBackWithLibarchiveAndUnzip) {
  std::string list = ";A Test list for Friday, March 17, 2000 -- Day number 077 : 12345\r\n";
  for (int i = 1; i < 2000; ++i) list += ",";
  list += std::to_string(1) + ",Node,Town,Op,-Unpublished-,300\r\n\x1a";
  tmp.write("OUT/NODELIST.077", list);
  tmp.write("OUT/NODEDIFF.077", "diff\r\n");
  std::string why;
  ASSERT_TRUE(pack('Z', tmp.program("OUT\\NODELIST.Z77"), {tmp.program("OUT\\NODELIST.077")}, false, &why))
      << why;
  ASSERT_TRUE(pack('Z', tmp.program("OUT\\NODEDIFF.Z77"), {tmp.program("OUT\\NODEDIFF.077")}, true, &why))
      << why;
  EXPECT_EQ(names("OUT"), (std::vector<std::string>{"NODEDIFF.Z77", "NODELIST.077", "NODELIST.Z77"}));

  const auto members = read_zip(tmp.read("OUT/NODELIST.Z77"));
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].name, "NODELIST.077");
  EXPECT_EQ(members[0].data, list);
  EXPECT_LT(tmp.read("OUT/NODELIST.Z77").size(), list.size() / 4);  // deflated
  EXPECT_EQ(read_zip(tmp.read("OUT/NODEDIFF.Z77"))[0].data, "diff\r\n");
  EXPECT_TRUE(known_by_head('Z', tmp.program("OUT\\NODELIST.Z77")));
  EXPECT_FALSE(known_by_head('Z', tmp.program("OUT\\NODELIST.077")));

  for (const char* archive : {"OUT/NODELIST.Z77", "OUT/NODEDIFF.Z77"}) {
    ProcessResult tested = run_process("/usr/bin/unzip", {"-t", tmp.host(archive)}, tmp.host("OUT"));
    EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
    EXPECT_NE(tested.out.find("No errors detected"), std::string::npos) << tested.out;
  }
}

// An archive of the same name is replaced whole; a failed packing leaves the
// file to be moved where it was.
TEST_F(ZipArchiveTest, ReplacesAnOldArchiveAndKeepsTheFileWhenPackingFails) {
  tmp.write("OUT/NODELIST.Z77", "an archive of an earlier run");
  tmp.write("OUT/NODELIST.077", "new\r\n");
  std::string why;
  ASSERT_TRUE(pack('Z', tmp.program("OUT\\NODELIST.Z77"), {tmp.program("OUT\\NODELIST.077")}, false, &why));
  EXPECT_EQ(read_zip(tmp.read("OUT/NODELIST.Z77"))[0].data, "new\r\n");

  EXPECT_FALSE(pack('Z', tmp.program("NOWHERE\\NODELIST.Z77"), {tmp.program("OUT\\NODELIST.077")}, true, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(pack('Z', tmp.program("OUT\\NODEDIFF.Z77"), {tmp.program("OUT\\MISSING.077")}, true, &why));
  EXPECT_EQ(names("OUT"), (std::vector<std::string>{"NODELIST.077", "NODELIST.Z77"}));
}

// The unpacked size is counted as the members are read, whatever their
// headers claim; an archive over the limit leaves nothing behind.
TEST_F(ZipArchiveTest, UnpackedSizeLimitCountsTheBytesRead) {
  tmp.mkdir("IN");
  std::string incompressible;
  unsigned v = 1;
  for (int i = 0; i < 300000; ++i) {
    v = v * 1103515245u + 12345u;
    incompressible.push_back(static_cast<char>(v >> 24));
  }
  tmp.write("in.zip", make_zip({{"A.123", incompressible}, {"B.123", incompressible}}));
  platform::ZipLimits limits;
  limits.max_bytes = 500000;
  EXPECT_EQ(platform::unpack_zip(tmp.host("in.zip"), tmp.host("IN"), "*.123", limits), "It unpacks to more than 0 MB.");
  EXPECT_EQ(names("IN"), std::vector<std::string>{});
  limits.max_bytes = 600000;
  EXPECT_EQ(platform::unpack_zip(tmp.host("in.zip"), tmp.host("IN"), "*.123", limits), "");
  EXPECT_EQ(names("IN"), (std::vector<std::string>{"A.123", "B.123"}));
  EXPECT_FALSE(tmp.exists("in.zip"));  // taken with its members
  tmp.write("in.zip", make_zip({{"A.123", incompressible}, {"B.123", incompressible}}));
  EXPECT_EQ(platform::unpack_zip(tmp.host("in.zip"), tmp.host("IN"), "*.123"), "");  // nothing new: stays
  EXPECT_TRUE(tmp.exists("in.zip"));
  EXPECT_EQ(names("IN"), (std::vector<std::string>{"A.123", "B.123"}));
}

// With lower-case names, what is made gets a lower-case host name, and what
// exists is found whatever its case.
TEST_F(ZipArchiveTest, LowerCaseNamesForNewFilesOnly) {
  tmp.write("OUT/NODELIST.070", "old\r\n");
  env_->set_lower_case_names(true);
  EXPECT_EQ(env_->host_path(tmp.program("OUT\\NODELIST.070")), tmp.host("OUT/NODELIST.070"));
  EXPECT_EQ(env_->host_path(tmp.program("OUT\\NODELIST.077")), tmp.host("OUT/nodelist.077"));
  EXPECT_EQ(env_->host_path(tmp.program("OUT\\NEW\\NODELIST.077")), tmp.host("OUT/new/nodelist.077"));
  Status why;
  auto s = env_->open(tmp.program("OUT\\NODELIST.077"), Access::Write, StreamMode::Binary, why);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->close());
  ASSERT_TRUE(env_->make_directory(tmp.program("OUT\\OUTBOUND")));
  EXPECT_EQ(names("OUT"), (std::vector<std::string>{"NODELIST.070", "nodelist.077", "outbound"}));
  env_->set_lower_case_names(false);
  EXPECT_EQ(env_->host_path(tmp.program("OUT\\NODELIST.084")), tmp.host("OUT/NODELIST.084"));
}

}  // namespace
}  // namespace vx::test
