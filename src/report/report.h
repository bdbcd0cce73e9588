// The report of a run (REPORT statement): the page of the issue, index.html
// pointing at it, and the history file, all in the report directory.
#pragma once

#include <string>

#include "report/report_source.h"

namespace vx {
class Env;

// Writes the page NAME-DDD.html (the OUTFILE name in lower case and the day
// number), index.html and the history, through env; status is the run's
// exit status. The pages are written staged, the history appended to. A history that is not there yet, or is
// damaged (then kept aside), is a warning; a file that cannot be read or
// written is said on standard error and gives false (the run's results are
// all in place by then, but the run must not end as a clean one).
[[nodiscard]] bool write_report(Env& env, const ReportSource& run, int status);

// A run stopped on the way (why: the line it ended with) leaves a line of
// kind "stopped" in the history, and no page; a run stopped before it knew
// its issue leaves none. Failures here are said on standard error only: the
// run has failed already.
void record_stopped_run(Env& env, const ReportSource& run, int status, const std::string& why);

}  // namespace vx
