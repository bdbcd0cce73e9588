// The report of a run (REPORT statement): the page of the issue, index.html
// pointing at it, and the history file, all in the report directory.
#pragma once

namespace vx {
struct Run;

// Writes the page NAME-DDD.html (the OUTFILE name in lower case and the day
// number), index.html and the history; status is the run's exit status.
// Every file is written staged; a file that cannot be written is a warning,
// never a failed run.
void write_report(Run& run, int status);

}  // namespace vx
