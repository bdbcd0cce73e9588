// LOGFILE <path>: the file that the console lines of the run are appended to.
#include "config/statement_context.h"
#include "fileutil/shown_path.h"
#include "core/run_config.h"

namespace vx {

bool do_logfile(StatementLine& s) {
  Status opened;
  std::unique_ptr<Stream> log = s.env.open(s.args[0], Access::Append, StreamMode::Binary, opened);
  if (!log) {
    statement_error(s).printf("%s\n -- Unable to open the log file \"%s\" for appending\n", s.line,
                              shown_path(s.env, s.args[0]).c_str());
    return false;
  }
  s.cfg.log_file = s.args[0];
  s.st.log_out = std::move(log);
  return true;
}

}  // namespace vx
