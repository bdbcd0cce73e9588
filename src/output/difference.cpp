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
#include "core/run_config.h"

namespace vx {

namespace {

// The three files of one difference file; whatever is still open when a
// failure is returned is closed on the way out, and the difference file not
// yet in place is removed.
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
Status check_read(Env& env, const std::unique_ptr<Stream>& list, const std::string& path) {
  if (list && list->error())
    return fault(ExitStatus::kFileFault, "Read error on \"%s\" -- %s", shown_path(env, path).c_str(),
                 list->error_text().c_str());
  return Status();
}

// Both lists read to their end: the first that failed is the failure.
Status check_reads(Env& env, const std::unique_ptr<Stream>& first, const std::string& first_path,
                   const std::unique_ptr<Stream>& second, const std::string& second_path) {
  if (Status read = check_read(env, first, first_path); !read.ok()) return read;
  return check_read(env, second, second_path);
}

// Closes everything, drops the difference file being written and gives up.
int abandon(Env& env, DiffFiles& files, const std::string& diff_path) {
  files.close_all();
  files.diff.abandon();
  // Nor one of an earlier run under this name; one that stays is not sent
  // (no difference file is made this week) and is replaced by the next.
  env.remove_file(diff_path).ignore();
  return DIFF_NONE;
}

// Which difference file this run makes and under what name: the one that
// replaces a list over the size threshold, or the one of the OUTDIFF name;
// DIFF_NONE when neither.
Result<int> choose_difference(Env& env, const RunConfig& cfg, const std::array<std::string, 4>& day_numbers,
                              const std::string& list_path, std::string& diff_path) {
  // A size that cannot be read (-1) counts as larger than any threshold.
  // A size that cannot be taken of a list that is there must not pass for
  // a large one: the difference file would be sent in the list's place. A
  // list that is not there at all is reported when it is opened below.
  Status sized;
  const long long bytes = env.file_size(list_path, sized);
  const Result<EntryType> there = bytes < 0 ? look_at(env, list_path) : Result<EntryType>(EntryType::File);
  if (!there.ok()) return there.status();
  if (bytes < 0 && there.value() != EntryType::None)
    return fault(ExitStatus::kFileFault, "Unable to take the size of \"%s\" -- %s", shown_path(env, list_path).c_str(),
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
Result<bool> open_diff_files(Env& env, DiffFiles& files, const std::string& old_path, const std::string& list_path,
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
      return fault(ExitStatus::kFileFault, "Unable to open \"%s\" -- %s", shown_path(env, old_path).c_str(),
                   opened.message().c_str());
    Console(env.err()).printf("\nOld file \"%s\" does not exist, no difference file made\n", shown_path(env, old_path).c_str());
    return false;
  }
  files.new_list = env.open(list_path, Access::Read, StreamMode::Binary, opened);
  if (!files.new_list) return fault(ExitStatus::kFileFault, "Unable to open new node list -- \"%s\"\n",
                                    shown_path(env, list_path).c_str());
  if (!files.diff.open(env, diff_path, StreamMode::Text))
    return fault(ExitStatus::kFileFault, "Unable to create difference file -- \"%s\"\n",
                 shown_path(env, diff_path).c_str());
  return true;
}

enum class Compared { kWritten, kWriteError, kNoMemory };

// The commands of the difference file, from both lists read again from
// their start; the first forced_lines lines after the header go out in full.
Result<Compared> write_commands(Env& env, DiffFiles& files, int forced_lines, const std::string& old_path,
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
  // the stream failed, and the read checks below are the failure then (so
  // do the seeks within the comparison).
  if (!files.old_list->seek(0) || !files.new_list->seek(0)) {
    if (Status read = check_reads(env, files.old_list, old_path, files.new_list, list_path); !read.ok()) return read;
    return fault(ExitStatus::kFileFault, "Unable to read \"%s\" again from its start", shown_path(env, list_path).c_str());
  }
  return compare_lists(work) ? Compared::kWritten : Compared::kWriteError;
}

}  // namespace

Result<int> make_difference(Env& env, const RunConfig& cfg, const RunState& st, std::string& list_path) {
  const auto& day_numbers = st.day_numbers;

  std::string old_path = replace_extension(list_path, day_numbers[1]);
  std::string diff_path;
  const Result<int> chosen = choose_difference(env, cfg, day_numbers, list_path, diff_path);
  if (!chosen.ok() || chosen.value() == DIFF_NONE) return chosen;
  int result = chosen.value();

  DiffFiles files;
  const Result<bool> opened = open_diff_files(env, files, old_path, list_path, diff_path);
  if (!opened.ok()) return opened.status();
  if (!opened.value()) return DIFF_NONE;

  // Both lists need a first line; the previous issue's is the reference line.
  std::string line;
  bool new_has_line = read_first_line(*files.new_list, line);
  if (!new_has_line || !read_first_line(*files.old_list, line)) {
    if (Status read = check_reads(env, files.new_list, list_path, files.old_list, old_path); !read.ok()) return read;
    return abandon(env, files, diff_path);
  }
  files.diff.stream().emit(line);
  // A reference line without a line feed (a one-line list without one)
  // would run into the first command.
  if (line.empty() || line.back() != '\n') files.diff.stream().emit("\n");

  Console(env.out()).printf("\nCreating difference file \"%s\" from \"%s\" and \"%s\"\n", shown_path(env, diff_path).c_str(),
                            shown_path(env, old_path).c_str(), shown_path(env, list_path).c_str());

  const Result<Compared> compared = write_commands(env, files, st.copyright_lines, old_path, list_path);
  if (!compared.ok()) return compared.status();
  if (compared.value() == Compared::kNoMemory) {
    Console(env.err()).printf("Unable to allocate memory -- no difference file generated\n");
    return abandon(env, files, diff_path);
  }
  const bool written = compared.value() == Compared::kWritten;

  if (Status read = check_reads(env, files.old_list, old_path, files.new_list, list_path); !read.ok()) return read;
  files.old_list->close_read();
  files.new_list->close_read();
  const Status placed = written ? files.diff.put_in_place(true) : Status::io_error(files.diff.stream().error_text());
  if (!placed)
    return fault(ExitStatus::kFileFault, "Write error on \"%s\" -- %s", shown_path(env, diff_path).c_str(),
                 placed.message().c_str());

  if (result == DIFF_REPLACES_LIST) {
    list_path = diff_path;
    if (!cfg.outdiff_name.empty()) {
      result |= DIFF_NAMED_OUTDIFF;
      if (Status copied = transfer_file(env, day_numbers[0], Transfer::Copy, diff_path, cfg.output_dir, cfg.outdiff_name);
          !copied.ok())
        return copied;
    }
  }
  return result;
}

}  // namespace vx
