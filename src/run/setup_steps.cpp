// The opening steps of a run: control file, header and console line, the
// list under its temporary name, the comments log.
#include <cctype>
#include <string_view>

#include "fileutil/paths.h"
#include "core/day_numbers.h"
#include "core/fatal.h"
#include "run/list_frame.h"
#include "core/run_context.h"
#include "run/run_steps.h"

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

}  // namespace

void open_control_file(Run& run) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  std::string name = cfg.control_file_name;
  if (get_extension(nullptr, name) == 0) {
    st.work_path = replace_extension(name, "CTL");
    name = st.work_path;
  }
  st.control_file = run.env.open(name, Access::Read, StreamMode::Text);
  if (!st.control_file) fatal_abort(254, 1, kUnableToOpen, name.c_str(), "Input");

  // Messages about the own segment name the control file.
  st.current_file_name = name;
  normalize_path(st.current_file_name);
  if (!run.env.current_dir(cfg.start_dir)) cfg.start_dir.clear();
  normalize_path(cfg.start_dir);
}

void announce_run(Run& run) {
  build_header_text(run);
  const LocalTime now = run.env.local_time(run.env.now());
  run.out().printf("Begin processing %s -- %d:%02d, %s, %s %d, %d\n\n", run.cfg.outfile_name.c_str(),
                   now.hour, now.min, weekday_names[now.wday % 7], month_names[now.mon % 12],
                   now.mday, now.year);
}

void open_list(Run& run) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  st.list_path = replace_extension(build_path("", cfg.output_dir, cfg.outfile_name, ""), "$$$");
  st.list_out = run.env.open(st.list_path, Access::Write, StreamMode::Binary);
  if (!st.list_out) fatal_abort(254, 1, kUnableToOpen, st.list_path.c_str(), "Output");

  write_list_header(run);
  const std::string* copyright = cfg.copyright_file.empty() ? nullptr : &cfg.copyright_file;
  const std::string* prolog = cfg.prolog_file.empty() ? nullptr : &cfg.prolog_file;
  st.copyright_lines = insert_text_file(run, *st.list_out, copyright, st.year_text.c_str(), st.list_crc);
  insert_text_file(run, *st.list_out, prolog, nullptr, st.list_crc);
}

void open_comments_log(Run& run) {
  const std::string& name = run.cfg.comments_file;
  RunState& st = run.st;
  if (name.empty()) {
    st.comments_out = nullptr;
  } else if (same_word(name, "STDOUT")) {
    st.comments_out = &run.out();
  } else if (same_word(name, "STDERR")) {
    st.comments_out = &run.err();
  } else {
    st.comments_file_out = run.env.open(name, Access::Write, StreamMode::Text);
    if (!st.comments_file_out) fatal_abort(254, 1, kUnableToOpen, name.c_str(), "Output");
    st.comments_out = st.comments_file_out.get();
  }
}

}  // namespace vx
