// The coordinator's segment merged into a copy of the distribution list.
#pragma once

#include <memory>
#include <string>

namespace vx {
struct Run;
class Stream;

struct MergeState {
  std::string list_name;                 // the distribution list, then the merged file
  std::string temp_name;                 // the merged file while it is written
  std::unique_ptr<Stream> distribution;  // input, byte for byte
  std::unique_ptr<Stream> merged;        // output, byte for byte
  std::string held_line;
  int current[4] = {};
  int target[4] = {};
  int matched_depth = -1;
};

Stream* begin_merge(Run& run);
void finish_merge(Run& run);

}  // namespace vx
