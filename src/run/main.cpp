/*
 * Passes the arguments and a POSIX environment on and returns the status.
 */
#include <string>
#include <vector>

#include "platform/env.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  auto env = vx::make_posix_env();
  return vx::run_vorlix(*env, args);
}
