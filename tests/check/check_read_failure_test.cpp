// A file the check cannot read to its end is not passed or rejected: the
// check says why it could not read it, and its status says so (254).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "check/check_segments.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "support/fault_env.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

TEST(CheckReadFailure, AFileThatCannotBeReadIsNotReadWithItsReason) {
  test::TempDir dir;
  dir.mkdir("Tmp");
  test::ScopedEnvVar tmpdir{"TMPDIR", dir.host("Tmp")};
  test::ScopedEnvVar drive_c{"VORLIX_DRIVE_C", std::nullopt};
  dir.write("HUB500.077", "Hub,500,Hub_500,There,Op,1-234-567-500,9600,\r\n,1,Node_1,There,Op,1-234-567-500,9600,\r\n");
  MemoryStream out;
  MemoryStream err;
  test::FaultEnv env(make_posix_env(&out, &err));
  // The given file is copied whole; its copy in the check's scratch
  // directory (drive Z:) fails every read.
  const std::string given = dir.host("HUB500.077");
  env.fail_matching([&](const test::FaultOperation& op) {
    return op.op == test::FaultOp::Read && op.path.rfind("Z:\\IN\\", 0) == 0;
  });
  const int status = check_segments(env, {given});
  EXPECT_EQ(status, 254) << out.data() << err.data();
  EXPECT_NE((out.data() + err.data()).find("Read error on \"HUB500.077\" -- Input/output error"), std::string::npos)
      << out.data() << err.data();
}

}  // namespace
}  // namespace vx
