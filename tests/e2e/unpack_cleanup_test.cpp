// The unpacking directory of an archive that cannot be removed once its
// members are delivered: a fault of this host, not an unpacking that went
// well. The run ends 254 naming it, nothing of the week is lost, and the
// next run clears the directory and takes the member.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {

const char* const kStraceForUnpack = "/usr/bin/strace";

class UnpackCleanup : public IntakeTree {
 protected:
  test::ProcessResult traced(const std::vector<std::string>& strace_args) {
    std::vector<std::string> args = {"-f", "-qq"};
    args.insert(args.end(), strace_args.begin(), strace_args.end());
    args.push_back(test::vorlix_binary());
    args.push_back("NET.CTL");
    return test::run_process(kStraceForUnpack, args, dir.host("NL"),
                             {{"VORLIX_DRIVE_C", dir.path().string()},
                              {"VORLIX_NOW", kNow},
                              {"TZ", "UTC"},
                              // the leak check of a sanitized build cannot work under a tracer
                              {"ASAN_OPTIONS", "detect_leaks=0"}});
  }
  bool unpack_area_left() const {
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "NL/UP"))
      if (e.path().filename().string().rfind(".vorlix-unpack-", 0) == 0) return true;
    return false;
  }
};

TEST_F(UnpackCleanup, AnUnpackingDirectoryThatStaysFailsTheRun) {
  if (!std::filesystem::exists(kStraceForUnpack)) GTEST_SKIP() << "strace is not installed";
  const std::string upload = test::make_zip({{"HUB500.077", hub500_in()}});
  write("NL/UP/HUB500.Z77", upload);
  write("NL/NET.CTL", control(kHub500Table));
  // Which of the run's openat calls opens the unpacking directory to remove
  // it: the last one of a directory of that name.
  const std::string trace = dir.host("trace.txt");
  ASSERT_EQ(traced({"-o", trace, "-e", "trace=openat"}).status, 0);
  int n = 0;
  int removal = 0;
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("openat(") == std::string::npos || line.find("resumed") != std::string::npos) continue;
    ++n;
    if (line.find(".vorlix-unpack-") != std::string::npos && line.find("O_DIRECTORY") != std::string::npos &&
        line.find("/FILES") == std::string::npos)
      removal = n;
  }
  ASSERT_GT(removal, 0);

  // The same week again, that directory failing to open.
  for (const char* d : {"NL/UP", "NL/MASTER", "NL/OUT", "NL/MSG"}) {
    std::filesystem::remove_all(dir.path() / d);
    dir.mkdir(d);
  }
  write("NL/UP/HUB500.Z77", upload);
  const auto failed =
      traced({"-o", "/dev/null", "-e", "trace=openat", "-e", "inject=openat:error=EIO:when=" + std::to_string(removal)});
  EXPECT_EQ(failed.status, 254) << failed.out << failed.err;
  EXPECT_NE(failed.err.find("ABORT -- "), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("cannot remove "), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("; the next run finishes its unpacking\n"), std::string::npos) << failed.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NL/OUT/NODELIST.077"));

  // The next run clears it and takes the member delivered.
  const auto next = run({"NET.CTL"});
  ASSERT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list())));
  EXPECT_FALSE(unpack_area_left());
}

}  // namespace
}  // namespace vx::e2e
