// Shared set-up of the platform tests: a temporary tree, an Env made after
// the process environment has been prepared, and the console captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/env.h"
#include "platform/stream.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx::test {

class PlatformTest : public ::testing::Test {
 protected:
  // The Env reads VORLIX_* when it is made: set them first.
  Env& make_env() {
    env_ = make_posix_env(&out, &err);
    return *env_;
  }

  // An executable shell script below the temporary tree; returns its host path.
  std::string script(const std::string& name, const std::string& body) {
    const std::string path = tmp.host(name);
    write_file(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  TempDir tmp;
  ScopedEnvVar drive_c_{"VORLIX_DRIVE_C", std::nullopt};
  ScopedEnvVar drive_d_{"VORLIX_DRIVE_D", std::nullopt};
  ScopedEnvVar arc_{"VORLIX_ARC", std::nullopt};
  ScopedEnvVar now_{"VORLIX_NOW", std::nullopt};
  MemoryStream out;
  MemoryStream err;
  std::unique_ptr<Env> env_;
};

}  // namespace vx::test
