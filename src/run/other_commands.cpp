/*
 * Answers help, version and check requests on the console; an empty result lets the caller go on
 * to a run.
 */
#include "run/other_commands.h"

#include "check/check_segments.h"
#include "platform/env.h"
#include "run/usage.h"

namespace vx {

std::optional<int> run_other_command(Env& env, const std::vector<std::string>& args) {
  // After "--" an argument is a file name, whatever it looks like.
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      Console(env.out()).puts(kHelpText);
      Console(env.out()).flush();
      return 0;
    }
    if (args[i] == "--version") {
      Console(env.out()).printf("%s %s\n", kProgramName, kVersion);
      Console(env.out()).flush();
      return 0;
    }
  }
  // The scan above comes first, so "--check --help" prints the help. With "--check" alone, begin()
  // + 2 equals end() and an empty list is passed.
  if (args.size() > 1 && args[1] == "--check") {
    const int status = check_segments(env, std::vector<std::string>(args.begin() + 2, args.end()));
    Console(env.out()).flush();
    Console(env.err()).flush();
    return status;
  }
  return std::nullopt;
}

}  // namespace vx
