// The step groups of one run, in the order run_steps calls them.
#pragma once

#include <memory>

#include "msg/flow_file.h"

namespace vx {
struct Run;

// The control file opened (".CTL" added to a name without extension),
// current_file_name and start_dir set.
void open_control_file(Run& run);

// The output directory's lock taken (held until the run ends): a second
// run at the same time stops here, before it has changed anything.
void lock_output_directory(Run& run);

// Removes what a stopped run left under the program's temporary names in
// the directories of the run (once the lock is held).
void clear_run_leftovers(Run& run);

// Header text and the "Begin processing" line (after the day numbers).
void announce_run(Run& run);

// The list opened under its temporary name with the provisional header and
// the copyright and prolog texts.
void open_list(Run& run);

// The comments log chosen by the COMMENTS statement, if any; a file is
// written under a temporary name and put in place by close_comments_log.
void open_comments_log(Run& run);
void close_comments_log(Run& run);

// Merge begun, self-notification opened, the coordinator's own segment
// processed and the notification closed; any error in it ends the run.
void process_own_segment(Run& run);

// The busy flag of the next coordinator's node, when the issue is to be
// queued in an outbound: taken before the run moves any upload or writes
// any message, so that a flag the mailer keeps stops a run that has changed
// nothing. Null when no issue goes through an outbound.
std::unique_ptr<BusyFlag> hold_issue_flag(Run& run);

// The same for the file-echo hub's busy flag when the issue is hatched
// (null when the hub is the next coordinator's node and issue_flag_held).
std::unique_ptr<BusyFlag> hold_hatch_flag(Run& run, bool issue_flag_held);

// After the list is closed: unchanged-output check and, for a changed list,
// difference file, archives, batch line and submission message; the flag
// of hold_issue_flag and the hub's of hold_hatch_flag are given up once the
// issue is queued and hatched.
void publish_list(Run& run, std::unique_ptr<BusyFlag> flag, std::unique_ptr<BusyFlag> hub_flag);

}  // namespace vx
