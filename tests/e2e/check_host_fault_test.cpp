// vorlix --check on an upload that this host cannot take in (an archiver
// that does not run here): the failure a run would end with is told as the
// upload not read, the check ends with 254, and the upload stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

TEST(CheckHostFault, UploadThatCannotBeUnpackedHereIsNotRead) {
  test::TempDir dir;
  dir.mkdir("tmp");
  dir.write("HUB500.A77", "an archive");
  const test::ProcessResult r =
      test::run_process(test::vorlix_binary(), {"--check", "HUB500.A77"}, dir.path().string(),
                        {{"TZ", "UTC"}, {"TMPDIR", dir.host("tmp")}, {"VORLIX_ARC", dir.host("no-such-archiver")}});
  EXPECT_EQ(r.status, 254) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  const std::string told = "HUB500.A77: cannot be read -- Unable to unpack archive \"";
  const std::string why = "HUB500.A77\" here -- the archiver could not run here (status 127); it is left where it is\n";
  const std::size_t at = r.err.find(told);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.compare(r.err.size() - why.size(), why.size(), why), 0) << r.err;
  EXPECT_EQ(dir.read("HUB500.A77"), "an archive");
}

}  // namespace
}  // namespace vx
