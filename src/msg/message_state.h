// The message writer's run-wide state: the header template, the number of
// the latest message and the notification being written.
#pragma once

#include "core/run_config.h"
#include "fileutil/staged_file.h"
#include "msg/message_header.h"

namespace vx {

struct MessageWriter {
  MessageHeader header;
  unsigned message_number = 0;
  StagedFile current;  // the open notification, if any, under its final name
  NetAddress current_dest;  // the recipient of the message being written
  int groups = 0;
};

}  // namespace vx
