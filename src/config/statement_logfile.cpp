// LOGFILE <path>: the file that the console lines of the run are appended to.
#include "config/statement_context.h"
#include "fileutil/shown_path.h"
#include "core/run_context.h"

namespace vx {

int do_logfile(StatementLine& s) {
  Run& run = s.run;
  Status opened;
  std::unique_ptr<Stream> log = run.env.open(s.args[0], Access::Append, StreamMode::Binary, opened);
  if (!log) {
    statement_error(s).printf("%s\n -- Unable to open the log file \"%s\" for appending\n", s.line,
                              shown_path(run.env, s.args[0]).c_str());
    return -1;
  }
  run.cfg.log_file = s.args[0];
  run.st.log_out = std::move(log);
  return 0;
}

}  // namespace vx
