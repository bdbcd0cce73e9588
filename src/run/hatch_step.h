// Hatching the new issue into file echoes: each file with its TIC file
// queued for the file-echo hub in the outbound.
#pragma once

#include <string>

namespace vx {
struct Run;
class BusyFlag;

// The files a new issue published: the list (its archive when one was made)
// and the difference file (its archive; empty when none was made).
struct PublishedFiles {
  std::string list;
  std::string diff;
};

// Queues each published file that a HATCH statement gives an area, with its
// TIC, for the hub of HATCHTO; hub_flag is the hub's busy flag, held by the
// caller. A file or TIC that cannot be written or queued ends the run with
// 254 naming it.
void hatch_issue(Run& run, const PublishedFiles& files, BusyFlag* hub_flag);

}  // namespace vx
