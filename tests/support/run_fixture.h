// A run over a temporary directory tree with the console captured: the
// set-up shared by the unit tests of the modules that work on real files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/stream.h"
#include "core/run_context.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx::test {

// The lines each followed by CR LF, as lists and difference files hold them.
std::string crlf_lines(const std::vector<std::string>& lines);

// A list as the list frame writes it: the header for the given date and day
// number with the CRC of the lines, the lines with CR LF, the end-of-file byte.
std::string list_with_crc(const std::string& date, const std::string& day, const std::vector<std::string>& lines);

// Names in a host directory; directories are marked with a trailing slash.
std::set<std::string> names_in(const std::filesystem::path& dir);
// Files in a host directory with their contents.
std::map<std::string, std::string> files_in(const std::filesystem::path& dir);

// Tests name this `vx::Run` because `Run` inside a gtest fixture is
// testing::Test::Run.
class RunTest : public ::testing::Test {
 protected:
  // (Re)makes the environment (the host's unless another is given) and a
  // fresh run on it. The host environment reads VORLIX_* when it is made, so
  // a test that changes those calls this again.
  void start(std::unique_ptr<Env> given = nullptr) {
    run.reset();
    env = given ? std::move(given) : make_posix_env(&out, &err);
    run = std::make_unique<vx::Run>(*env);
  }

  // Contents of the files below the temporary directory, by file name.
  std::map<std::string, std::string> files_in(const std::string& relative) const {
    return test::files_in(dir.path() / relative);
  }
  // Names below the temporary directory, directories with a trailing slash.
  std::set<std::string> names_in(const std::string& relative) const { return test::names_in(dir.path() / relative); }

  TempDir dir;
  ScopedEnvVar tz_{"TZ", "UTC"};
  MemoryStream out;
  MemoryStream err;
  std::unique_ptr<Env> env;
  std::unique_ptr<vx::Run> run;
};

}  // namespace vx::test
