// Shared set-up of the platform tests: a temporary tree, an Env made after
// the process environment has been prepared, and the console captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive_format.h"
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

  // Archives through the Env as the run makes and unpacks them, by the
  // letter of their format ('A' ARC, 'Z' ZIP). pack: false with the
  // reason in *why.
  const ArchiveFormat& format(char letter) { return *format_by_letter(env_->archive_formats(), letter); }
  bool pack(char letter, const std::string& archive, const std::vector<std::string>& files, bool move,
            std::string* why = nullptr, const std::string& variant = "") {
    PackRequest how;
    how.move = move;
    how.variant = variant;
    const Status packed = env_->pack_archive(format(letter), archive, files, how);
    if (why != nullptr) *why = packed.message();
    return packed.ok();
  }
  UnpackResult unpack(char letter, const std::string& archive, const std::string& dir, const std::string& pattern) {
    return env_->unpack_archive(format(letter), archive, dir, pattern);
  }
  // True when the file's first bytes make it an archive of the format.
  bool known_by_head(char letter, const std::string& path) {
    std::string head;
    return env_->read_head(path, kArchiveHeadBytes, head).ok() && format(letter).known_by_head(head);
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
