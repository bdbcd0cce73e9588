// The fault-injecting environment of the tests is only as good as its kill:
// after it nothing may reach the disk, not from the unwinding either, or a
// fault test would pass on a tree that no killed run could leave. And a
// failure it injects must carry the host's reason as a real one does.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/stream.h"
#include "support/fault_env.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

using test::FaultEnv;
using test::FaultOp;
using test::FaultOperation;
using test::FaultOutcome;

class FaultEnvTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return tmp.program(name); }

  test::TempDir tmp;
  test::ScopedEnvVar drive_c_{"VORLIX_DRIVE_C", std::nullopt};
  MemoryStream out;
  MemoryStream err;
  FaultEnv env{make_posix_env(&out, &err)};
};

// A file written under a temporary name, the run killed as it puts it in
// place: the temporary file stays with what was written before, and neither
// the later calls nor the destructors (of the stream, of a writer that would
// remove its temporary file) change anything.
TEST_F(FaultEnvTest, AfterTheKillNothingReachesTheDisk) {
  tmp.write("LIST.070", "last week\r\n");
  env.kill_matching(test::fault_on(FaultOp::Replace));
  {
    Status why;
    std::unique_ptr<Stream> s = env.open(at("LIST.$$$"), Access::CreateNew, StreamMode::Binary, why);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->puts("written before\r\n"));
    EXPECT_FALSE(env.replace_file(at("LIST.$$$"), at("LIST.077")));
    EXPECT_TRUE(env.killed());
    EXPECT_FALSE(s->puts("written after\r\n"));
    EXPECT_FALSE(s->close());
    // What a writer's clean-up would do.
    EXPECT_FALSE(env.remove_file(at("LIST.$$$")));
    EXPECT_FALSE(env.rename_file(at("LIST.070"), at("LIST.OLD")));
    EXPECT_FALSE(env.make_directory(at("NEW")));
    EXPECT_FALSE(env.open(at("OTHER.TXT"), Access::Write, StreamMode::Binary, why));
    EXPECT_EQ(env.make_scratch_directory(why), "");
  }
  EXPECT_EQ(tmp.read("LIST.$$$"), "written before\r\n");
  EXPECT_EQ(tmp.read("LIST.070"), "last week\r\n");
  EXPECT_FALSE(tmp.exists("LIST.077"));
  EXPECT_FALSE(tmp.exists("LIST.OLD"));
  EXPECT_FALSE(tmp.exists("NEW"));
  EXPECT_FALSE(tmp.exists("OTHER.TXT"));

  // The log: what passed, the kill, and what was dropped after it uncounted.
  std::vector<std::pair<FaultOp, FaultOutcome>> seen;
  for (const FaultOperation& op : env.log()) seen.emplace_back(op.op, op.outcome);
  const std::vector<std::pair<FaultOp, FaultOutcome>> expected = {
      {FaultOp::Open, FaultOutcome::Passed},     {FaultOp::Write, FaultOutcome::Passed},
      {FaultOp::Replace, FaultOutcome::Failed},  {FaultOp::Remove, FaultOutcome::Dropped},
      {FaultOp::Rename, FaultOutcome::Dropped},  {FaultOp::MakeDir, FaultOutcome::Dropped},
      {FaultOp::Open, FaultOutcome::Dropped},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(env.operations(), 3);
  EXPECT_EQ(env.fired_on(), "replace " + at("LIST.$$$") + " " + at("LIST.077"));
}

// A rule fails what it matches, every time, with the reason of its errno;
// everything else passes and the reason of a real failure is the host's.
TEST_F(FaultEnvTest, ARuleFailsWhatItMatchesWithItsReason) {
  tmp.write("A.TXT", "a");
  tmp.write("B.TXT", "b");
  env.fail_matching(test::fault_on(FaultOp::Remove, "a.txt"), ENOSPC);
  for (int i = 0; i < 2; ++i) {
    const Status refused = env.remove_file(at("A.TXT"));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), "No space left on device");
  }
  EXPECT_TRUE(env.remove_file(at("B.TXT")));
  const Status gone = env.remove_file(at("B.TXT"));
  EXPECT_FALSE(gone);
  EXPECT_EQ(gone.message(), "No such file or directory");
  EXPECT_TRUE(tmp.exists("A.TXT"));
  EXPECT_FALSE(env.killed());

  // A stream that failed stays failed, with the reason.
  env.fail_matching(test::fault_on(FaultOp::Write, "C.TXT"), EIO);
  Status why;
  std::unique_ptr<Stream> s = env.open(at("C.TXT"), Access::Write, StreamMode::Binary, why);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->puts("x"));
  EXPECT_TRUE(s->error());
  EXPECT_EQ(s->error_text(), "Input/output error");
  EXPECT_FALSE(s->close());
  EXPECT_EQ(tmp.read("C.TXT"), "");
}

}  // namespace
}  // namespace vx
