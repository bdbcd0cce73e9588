// Runs a program (the real vorlix binary in end-to-end tests) and captures
// its output.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vx::test {

struct ProcessResult {
  int status = -1;  // exit status
  std::string out;  // standard output
  std::string err;  // standard error
  // The summary block at the end of a run, when the caller took it out of
  // out (see e2e::take_summary).
  std::string summary;
};

// Runs program with args in cwd; env entries are added to (or replace) the
// test's own environment. No shell is involved. Standard input is the file
// stdin_path when given, else the test's own.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const std::map<std::string, std::string>& env = {},
                          const std::string& stdin_path = "");

// The vorlix binary of this build.
std::string vorlix_binary();

}  // namespace vx::test
