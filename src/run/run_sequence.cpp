#include "run/run_sequence.h"

#include <new>
#include <optional>

#include "intake/receive.h"
#include "intake/walk.h"
#include "merge/merge.h"
#include "msg/messages.h"
#include "report/list_changes.h"
#include "report/report.h"
#include "report/summary_text.h"
#include "output/cleanup.h"
#include "run/command_line.h"
#include "run/console_log.h"
#include "run/other_commands.h"
#include "run/run_abort.h"
#include "core/day_numbers.h"
#include "core/fatal.h"
#include "fileutil/shown_path.h"
#include "run/list_frame.h"
#include "run/own_data_table.h"
#include "core/run_context.h"
#include "run/run_steps.h"
#include "run/usage.h"
#include "config/control_file.h"

namespace vx {

namespace {

void write_banner(Env& env) {
  Console(env.err()).printf("%s -- Version %s\n", kProgramName, kVersion);
  Console(env.err()).puts("Nodelist processing for network coordinators; free to use and to pass on\n");
}

// Removes the list the run had not finished making: on the way out of an
// abort, which is the failure reported; a file that stays is replaced by the
// next run.
void remove_unfinished_files(Run& run) { run.st.list_file.abandon(); }

}  // namespace

int run_steps(Run& run, const std::vector<std::string>& args, ConsoleLog* log) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;

  std::string wrong;
  if (!parse_command_line(run.cfg, args, wrong)) fatal_abort(ExitStatus::kUsage, "%s", wrong.c_str());
  open_control_file(run);
  {
    // The control file is read once, to its end: the statements, the own
    // data and the submission table.
    ControlReader control(*st.control_file);
    st.control_end = or_abort(read_control_file(StatementContext{run.env, cfg, st}, control));
    // Numbered after the messages already waiting, once the statements
    // asked for messages and the configuration was found usable.
    if (cfg.message_flags != 0) or_abort(init_messages(run.env, cfg, run.messages));
    if (log != nullptr) log->settle(std::move(st.log_out));
    or_abort(read_control_rest(st, control, st.control_end));
  }
  // Data too large to hold is read from the control file once more.
  if (!st.own_data_in_file) st.control_file.reset();
  check_table_before_data(run);
  lock_output_directory(run);
  or_abort(clear_receiving_scratch(run.env, run.cfg));
  clear_run_leftovers(run);
  compute_day_numbers(run.env, cfg.publish_day, st);
  announce_run(run);
  std::unique_ptr<BusyFlag> issue_flag = hold_issue_flag(run);
  std::unique_ptr<BusyFlag> hub_flag = hold_hatch_flag(run, issue_flag != nullptr);
  if (makes_list(cfg.process_mode)) open_list(run);
  open_comments_log(run);
  process_own_segment(run);

  // The run's result: the worst of its own data and the files taken in.
  st.run_result = worse(st.run_result, or_abort(walk_submission_table(run, st.table_lines, st.list_out(),
                                                                      st.comments_out, st.merge_out, st.list_crc)));
  or_abort(finish_merge(run.env, run.merge));
  close_comments_log(run);

  const bool made_list = makes_list(cfg.process_mode);
  if (made_list) {
    close_list(run);
    if (!cfg.report_dir.empty()) run.summary.changes = collect_list_changes(run.env, cfg, st);
    publish_list(run, std::move(issue_flag), std::move(hub_flag));
    or_abort(remove_old_generations(run.env, run.cfg, run.st.day_numbers));
  }

  int status = run_exit_code(st.run_result, made_list);
  if (!write_report(run.env, {cfg, st, run.summary}, status)) status = with_record_failed(status);
  print_summary(run.env, cfg, run.summary);
  run.out().printf("\nCRC = %05u\n\n", static_cast<unsigned>(st.list_crc));
  return status;
}

namespace {

// The run's steps; memory that runs out in any of them ends the run as a
// failure of its own (253), told and cleaned up as every other, not by a
// crash that leaves the run's files behind.
int run_steps_in_memory(Run& run, const std::vector<std::string>& args, ConsoleLog* log) {
  try {
    return run_steps(run, args, log);
  } catch (const std::bad_alloc&) {
    abort_run(Status::out_of_memory("No memory left"));
  }
}

}  // namespace

int run_vorlix(Env& host, const std::vector<std::string>& args) {
  if (const std::optional<int> status = run_other_command(host, args)) return *status;
  // A command line that cannot be taken is told the way of other Unix tools,
  // before anything else is said or done.
  {
    RunConfig tried;
    std::string wrong;
    if (!parse_command_line(tried, args, wrong)) {
      Console(host.err()).printf("vorlix: %s\n%s%s", wrong.c_str(), kUsageLine, kTryHelp);
      Console(host.err()).flush();
      return exit_code(ExitStatus::kUsage);
    }
  }

  ConsoleLog log(host);
  LoggingEnv env(host, log);
  write_banner(env);
  int status;
  std::string log_name;
  {
    Run run(env);
    try {
      status = run_steps_in_memory(run, args, &log);
    } catch (const FatalAbort& abort) {
      // A log file named before the control file went wrong still gets the
      // lines up to here.
      log.settle(std::move(run.st.log_out));
      Console(env.err()).printf("ABORT -- %s\n", abort.message.c_str());
      status = abort.code;
      remove_unfinished_files(run);
      record_stopped_run(run.env, {run.cfg, run.st, run.summary}, status, abort.message);
    }
    log_name = run.cfg.log_file;
    // The lock's file goes while the lock is still held.
    if (run.st.run_lock) {
      // A lock file that stays locks nothing: the lock is the kernel's.
      env.remove_file(run.st.lock_path).ignore();
      run.st.run_lock.reset();
    }
    // The run's streams are closed here, as at program exit.
  }
  Console(env.out()).flush();
  Console(env.err()).flush();
  if (!log.finish(status)) {
    // The log lacks lines (its exit status line, perhaps): said on the
    // console, and the run does not end as a clean one.
    Console(host.err()).printf("Write error on the log file \"%s\" -- %s\n", shown_path(host, log_name).c_str(),
                      log.failure().c_str());
    status = with_record_failed(status);
  }
  return status;
}

}  // namespace vx
