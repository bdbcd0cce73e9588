// The merge's run-wide state: the distribution list read and the merged copy
// written, with the position reached in the hierarchy.
#pragma once

#include <memory>
#include <string>

#include "fileutil/staged_file.h"
#include "platform/stream.h"

namespace vx {

struct MergeState {
  std::string list_name;                 // the distribution list, then the merged file
  std::unique_ptr<Stream> distribution;  // input, byte for byte
  StagedFile merged;                     // output, byte for byte, put in place when complete
  std::string held_line;
  bool distribution_failed = false;      // a read error ended the distribution list
  int current[4] = {};
  int target[4] = {};
  int matched_depth = -1;
};

}  // namespace vx
