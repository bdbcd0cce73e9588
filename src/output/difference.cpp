// The difference file of a new list against the previous issue: naming,
// opening the files, the work area, and the copy under the OUTDIFF name.
#include "output/difference.h"
#include "fileutil/shown_path.h"

#include <array>
#include <cstring>
#include <memory>

#include "fileutil/paths.h"
#include "fileutil/staged_file.h"
#include "output/transfer.h"
#include "output/diff_list.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_context.h"

namespace vx {

namespace {

// The three files of one difference file; whatever is still open when the
// run ends through fatal_abort is closed on the way out, and the difference
// file not yet in place is removed.
struct DiffFiles {
  std::unique_ptr<Stream> old_list;
  std::unique_ptr<Stream> new_list;
  StagedFile diff;

  void close_all() {
    if (old_list) old_list->close_read();
    if (new_list) new_list->close_read();
  }
};

// A list that could not be read to its end: no difference file is made
// from a part of it.
void check_read(Env& env, const std::unique_ptr<Stream>& list, const std::string& path) {
  if (list && list->error())
    fatal_abort(ExitStatus::kFileFault, 1, "Read error on \"%s\" -- %s", shown_path(env, path).c_str(),
                list->error_text().c_str());
}

// Closes everything, drops the difference file being written and gives up.
int abandon(Run& run, DiffFiles& files, const std::string& diff_path) {
  files.close_all();
  files.diff.abandon();
  // Nor one of an earlier run under this name; one that stays is not sent
  // (no difference file is made this week) and is replaced by the next.
  run.env.remove_file(diff_path).ignore();
  return DIFF_NONE;
}

// Which difference file this run makes and under what name: the one that
// replaces a list over the size threshold, or the one of the OUTDIFF name;
// DIFF_NONE when neither.
int choose_difference(Env& env, const RunConfig& cfg, const std::array<std::string, 4>& day_numbers,
                      const std::string& list_path, std::string& diff_path) {
  // A size that cannot be read (-1) counts as larger than any threshold.
  // A size that cannot be taken of a list that is there must not pass for
  // a large one: the difference file would be sent in the list's place. A
  // list that is not there at all is reported when it is opened below.
  Status sized;
  const long long bytes = env.file_size(list_path, sized);
  if (bytes < 0 && look_at_entry(env, list_path) != EntryType::None)
    fatal_abort(ExitStatus::kFileFault, 1, "Unable to take the size of \"%s\" -- %s", shown_path(env, list_path).c_str(),
                sized.message().c_str());
  auto size = static_cast<unsigned long long>(bytes);
  if (size > cfg.diff_threshold) {
    std::string ext = "D" + day_numbers[0].substr(day_numbers[0].empty() ? 0 : 1);
    diff_path = build_path("", cfg.output_dir, cfg.outfile_name, ext);
    return DIFF_REPLACES_LIST;
  }
  if (cfg.outdiff_name.empty()) return DIFF_NONE;
  diff_path = build_path("", cfg.output_dir, cfg.outdiff_name, day_numbers[0]);
  return DIFF_NAMED_OUTDIFF;
}

// Opens the previous issue, the new list and the difference file; false
// (and said so) when there is no previous issue to compare with.
bool open_diff_files(Env& env, DiffFiles& files, const std::string& old_path, const std::string& list_path,
                     const std::string& diff_path) {
  Status opened;
  // The lists are read as they are stored; the comparison takes carriage
  // returns and the end byte as a text stream would.
  files.old_list = env.open(old_path, Access::Read, StreamMode::Binary, opened);
  if (!files.old_list) {
    // A previous issue that is there but cannot be read is a fault, not a
    // first issue.
    FileStatus old_status;
    if (!env.file_status(old_path, old_status) || old_status.exists)
      fatal_abort(ExitStatus::kFileFault, 1, "Unable to open \"%s\" -- %s", shown_path(env, old_path).c_str(),
                  opened.message().c_str());
    Console(env.err()).printf("\nOld file \"%s\" does not exist, no difference file made\n", shown_path(env, old_path).c_str());
    return false;
  }
  files.new_list = env.open(list_path, Access::Read, StreamMode::Binary, opened);
  if (!files.new_list) fatal_abort(ExitStatus::kFileFault, 1, "Unable to open new node list -- \"%s\"\n", shown_path(env, list_path).c_str());
  if (!files.diff.open(env, diff_path, StreamMode::Text)) fatal_abort(ExitStatus::kFileFault, 1, "Unable to create difference file -- \"%s\"\n", shown_path(env, diff_path).c_str());
  return true;
}

enum class Compared { kWritten, kWriteError, kNoMemory };

// The commands of the difference file, from both lists read again from
// their start; the first forced_lines lines after the header go out in full.
Compared write_commands(Env& env, DiffFiles& files, int forced_lines, const std::string& old_path,
                        const std::string& list_path) {
  DiffWork work;
  work.cpu = env.cpu_level();
  std::unique_ptr<unsigned char[]> area = get_work_area(work.capacity);
  if (!area) return Compared::kNoMemory;
  attach_work_area(work, area.get());
  work.diff_stream = files.diff.get();
  work.old_list.stream = files.old_list.get();
  work.new_list.stream = files.new_list.get();
  work.forced_lines = forced_lines < work.capacity - 1 ? forced_lines : work.capacity - 1;

  // Both lists are read again from their start; a seek that failed leaves
  // the stream failed, and the read checks below end the run then (so do
  // the seeks within the comparison).
  if (!files.old_list->seek(0) || !files.new_list->seek(0)) {
    check_read(env, files.old_list, old_path);
    check_read(env, files.new_list, list_path);
    fatal_abort(ExitStatus::kFileFault, 1, "Unable to read \"%s\" again from its start", shown_path(env, list_path).c_str());
  }
  return compare_lists(work) ? Compared::kWritten : Compared::kWriteError;
}

}  // namespace

int make_difference(Run& run, std::string& list_path) {
  const RunConfig& cfg = run.cfg;
  const auto& day_numbers = run.st.day_numbers;

  std::string old_path = replace_extension(list_path, day_numbers[1]);
  std::string diff_path;
  int result = choose_difference(run.env, cfg, day_numbers, list_path, diff_path);
  if (result == DIFF_NONE) return DIFF_NONE;

  DiffFiles files;
  if (!open_diff_files(run.env, files, old_path, list_path, diff_path)) return DIFF_NONE;

  // Both lists need a first line; the previous issue's is the reference line.
  std::string line;
  bool new_has_line = read_first_line(*files.new_list, line);
  if (!new_has_line || !read_first_line(*files.old_list, line)) {
    check_read(run.env, files.new_list, list_path);
    check_read(run.env, files.old_list, old_path);
    return abandon(run, files, diff_path);
  }
  files.diff.stream().emit(line);
  // A reference line without a line feed (a one-line list without one)
  // would run into the first command.
  if (line.empty() || line.back() != '\n') files.diff.stream().emit("\n");

  run.out().printf("\nCreating difference file \"%s\" from \"%s\" and \"%s\"\n", shown_path(run.env, diff_path).c_str(),
                   shown_path(run.env, old_path).c_str(), shown_path(run.env, list_path).c_str());

  const Compared compared = write_commands(run.env, files, run.st.copyright_lines, old_path, list_path);
  if (compared == Compared::kNoMemory) {
    run.err().printf("Unable to allocate memory -- no difference file generated\n");
    return abandon(run, files, diff_path);
  }
  const bool written = compared == Compared::kWritten;

  check_read(run.env, files.old_list, old_path);
  check_read(run.env, files.new_list, list_path);
  files.old_list->close_read();
  files.new_list->close_read();
  const Status placed = written ? files.diff.put_in_place(true) : Status::io_error(files.diff.stream().error_text());
  if (!placed)
    fatal_abort(ExitStatus::kFileFault, 1, "Write error on \"%s\" -- %s", shown_path(run.env, diff_path).c_str(),
                placed.message().c_str());

  if (result == DIFF_REPLACES_LIST) {
    list_path = diff_path;
    if (!cfg.outdiff_name.empty()) {
      result |= DIFF_NAMED_OUTDIFF;
      transfer_file(run, Transfer::Copy, diff_path, cfg.output_dir, cfg.outdiff_name);
    }
  }
  return result;
}

}  // namespace vx
