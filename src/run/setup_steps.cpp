// The opening steps of a run: control file, header and console line, the
// list under its temporary name, the comments log.
#include <cctype>
#include <string_view>

#include "fileutil/shown_path.h"
#include "fileutil/paths.h"
#include "fileutil/staged_file.h"
#include "core/day_numbers.h"
#include "core/fatal.h"
#include "run/list_frame.h"
#include "core/run_context.h"
#include "run/run_steps.h"
#include "run/run_abort.h"

namespace vx {

namespace {

constexpr const char* kUnableToOpen = "Unable to open \"%s\" for %s\n";

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The control file as the coordinator named it, for "FILE:LINE: " and the
// messages about its data: the name as given, its last part as it is on
// disk (with the extension the program added). A name in the program's own
// path form is shown as its host path.
std::string control_file_label(Env& env, const std::string& given, const std::string& opened) {
  if (given.find('\\') != std::string::npos || (given.size() >= 2 && given[1] == ':'))
    return shown_path(env, opened);
  const std::size_t slash = given.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : given.substr(0, slash + 1);
  return dir + shown_name(env, opened);
}

}  // namespace

void open_control_file(Run& run) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  std::string name = cfg.control_file_name;
  if (get_extension(nullptr, name) == 0) {
    st.work_path = replace_extension(name, "CTL");
    name = st.work_path;
  }
  // A device (a link to /dev/zero, say) would be read for ever.
  FileStatus status;
  if (run.env.file_status(name, status) && status.exists && !status.regular)
    fatal_abort(ExitStatus::kFileFault, "\"%s\" is not a plain file", shown_path(run.env, name).c_str());
  Status opened;
  st.control_file = run.env.open(name, Access::Read, StreamMode::Text, opened);
  // Most often a first try without a control file: the help tells what to name.
  if (!st.control_file)
    fatal_abort(ExitStatus::kFileFault, "Unable to open \"%s\" for Input\nTry 'vorlix --help' for more information.\n",
                shown_path(run.env, name).c_str());

  // Messages about the own segment name the control file.
  st.current_file_name = name;
  normalize_path(st.current_file_name);
  st.control_label = control_file_label(run.env, cfg.control_file_name, name);
  st.current_file_shown = st.control_label;
  if (!run.env.current_dir(cfg.start_dir)) cfg.start_dir.clear();
  normalize_path(cfg.start_dir);
}

void lock_output_directory(Run& run) {
  const std::string& dir = run.cfg.output_dir;
  if (dir.empty()) return;
  const std::string path = build_path("", dir, "VORLIX", "LCK");
  Status why;
  run.st.run_lock = run.env.lock_file(path, false, why);
  if (run.st.run_lock) run.st.lock_path = path;
  if (!run.st.run_lock)
    fatal_abort(ExitStatus::kFileFault, "Another run may be working in \"%s\": cannot lock \"%s\" -- %s",
                shown_path(run.env, dir).c_str(), shown_path(run.env, path).c_str(), why.message().c_str());
}

void announce_run(Run& run) {
  build_header_text(run);
  // A run that makes no list says first why it is only a checking run.
  const RunConfig& cfg = run.cfg;
  if (!makes_list(cfg.process_mode)) {
    if (cfg.test_switch != 0 || cfg.process_day < 0) {
      run.out().puts("Checking run: the switch /T was given\n");
    } else {
      std::string day = weekday_names[cfg.process_day % 7];
      for (char& c : day) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      run.out().printf("Checking run: today is not the PROCESS day (%s)\n", day.c_str());
    }
  }
  const LocalTime now = run.env.local_time(run.env.now());
  run.out().printf("Begin processing %s -- %d:%02d, %s, %s %d, %d\n\n", run.cfg.outfile_name.c_str(),
                   now.hour, now.min, weekday_names[now.wday % 7], month_names[now.mon % 12],
                   now.mday, now.year);
}

void open_list(Run& run) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  st.list_path = replace_extension(build_path("", cfg.output_dir, cfg.outfile_name, ""), "$$$");
  // Only this run (it holds the lock) writes here: a temporary list already
  // there is an interrupted run's; it is replaced, never written through.
  if (!st.list_file.open_named(run.env, st.list_path, StreamMode::Binary))
    fatal_abort(ExitStatus::kFileFault, kUnableToOpen, shown_path(run.env, st.list_path).c_str(), "Output");

  write_list_header(run);
  const std::string* copyright = cfg.copyright_file.empty() ? nullptr : &cfg.copyright_file;
  const std::string* prolog = cfg.prolog_file.empty() ? nullptr : &cfg.prolog_file;
  st.copyright_lines = insert_text_file(run, st.list_file.stream(), copyright, st.year_text.c_str(), st.list_crc);
  insert_text_file(run, st.list_file.stream(), prolog, nullptr, st.list_crc);
}

void open_comments_log(Run& run) {
  const std::string& name = run.cfg.comments_file;
  RunState& st = run.st;
  if (name.empty()) {
    st.comments_out = nullptr;
  } else if (same_word(name, "STDOUT")) {
    st.comments_out = &run.env.out();
  } else if (same_word(name, "STDERR")) {
    st.comments_out = &run.env.err();
  } else {
    if (!st.comments_file.open(run.env, name, StreamMode::Text))
      fatal_abort(ExitStatus::kFileFault, kUnableToOpen, shown_path(run.env, name).c_str(), "Output");
    st.comments_out = st.comments_file.get();
  }
}

void close_comments_log(Run& run) {
  RunState& st = run.st;
  if (!st.comments_file.is_open()) return;
  st.comments_out = nullptr;
  const Status placed = st.comments_file.put_in_place(true);
  if (!placed)
    fatal_abort(ExitStatus::kFileFault, "Write error on \"%s\" -- %s",
                shown_path(run.env, st.comments_file.final_path()).c_str(), placed.message().c_str());
}

}  // namespace vx
