// Reading an ARC archive member by member to see that it holds a file whole:
// every member, not just the first, is found where its header says.
#include "platform/arc_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

// One member: mark, method 8 (or 1, the oldest kind, without the original
// size), name in 13 bytes, sizes, date, time, CRC, then the data.
std::string arc_check_member(const std::string& name, const std::string& data, int method = 8) {
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return s;
  };
  std::string m = "\x1A";
  m.push_back(static_cast<char>(method));
  m += name;
  m.resize(2 + 13, '\0');
  m += le(static_cast<std::uint32_t>(data.size()), 4) + le(0, 2) + le(0, 2) + le(0, 2);
  if (method != 1) m += le(static_cast<std::uint32_t>(data.size()), 4);
  return m + data;
}

const std::string kArcCheckEnd("\x1A\0", 2);

class ArchiveCheckTest : public ::testing::Test {
 protected:
  bool holds(const std::string& archive, const std::string& member, long long size) {
    dir.write("NODELIST.A07", archive);
    const Status held = platform::arc_archive_holds(dir.host("NODELIST.A07"), member, size);
    why = held.message();
    return held.ok();
  }

  test::TempDir dir;
  std::string why;
};

TEST_F(ArchiveCheckTest, FindsEveryMemberWhereItsHeaderSaysItIs) {
  const std::string first = arc_check_member("AREADME.TXT", "read me\r\n");
  const std::string oldest = arc_check_member("BOLD.TXT", "old", 1);
  const std::string list = arc_check_member("NODELIST.007", std::string(300, 'x'));
  EXPECT_TRUE(holds(first + list + kArcCheckEnd, "NODELIST.007", 300)) << why;
  EXPECT_TRUE(holds(first + oldest + list + kArcCheckEnd, "nodelist.007", 300)) << why;
  EXPECT_TRUE(holds(first + oldest + list + kArcCheckEnd, "BOLD.TXT", 3)) << why;

  EXPECT_FALSE(holds(first + list + kArcCheckEnd, "NODELIST.007", 301));
  EXPECT_EQ(why, "it holds NODELIST.007 with 300 bytes, not 301");
  // The last member cut short is not there whole.
  const std::string cut = (first + list).substr(0, first.size() + list.size() - 1);
  EXPECT_FALSE(holds(cut, "NODELIST.007", 300));
  EXPECT_EQ(why, "it does not hold NODELIST.007");
}

TEST_F(ArchiveCheckTest, RealArchiverAddingToAnArchiveThatHoldsAnotherFile) {
  const std::string arc = "/usr/bin/arc";
  if (!std::filesystem::exists(arc)) GTEST_SKIP() << "arc is not installed";
  dir.write("AREADME.TXT", "read me\r\n");
  dir.write("NODELIST.007", std::string(500, 'y') + "\r\n");
  ASSERT_EQ(test::run_process(arc, {"a", dir.host("NL.ARC"), dir.host("AREADME.TXT")}, dir.host("")).status, 0);
  ASSERT_EQ(test::run_process(arc, {"a", dir.host("NL.ARC"), dir.host("NODELIST.007")}, dir.host("")).status, 0);
  const Status held = platform::arc_archive_holds(dir.host("NL.ARC"), "NODELIST.007", 502);
  EXPECT_TRUE(held.ok()) << held.message();
}

}  // namespace
}  // namespace vx
