// Detection of a new list that equals the issue already published: the
// unchanged list is dropped, a changed one takes its final name.
#include "intake/unchanged.h"
#include "fileutil/shown_path.h"

#include <array>
#include <cstring>
#include <memory>

#include "fileutil/paths.h"
#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_config.h"
#include "fileutil/staged_file.h"
#include "platform/stream.h"

namespace vx {

namespace {

constexpr int kCompareLineSize = 160;

// The header's CRC field: the text from the last blank to the end of the line.
const char* crc_field(const char* line) { return std::strrchr(line, ' '); }

// Equal when both headers carry the same CRC field and the following lines
// agree until one of the two lists ends.
bool same_list(Stream& old_list, Stream& new_list) {
  char a[kCompareLineSize];
  char b[kCompareLineSize];
  if (!old_list.gets(a, kCompareLineSize) || !new_list.gets(b, kCompareLineSize)) return false;
  const char* field_a = crc_field(a);
  const char* field_b = crc_field(b);
  if (field_a == nullptr || field_b == nullptr || std::strcmp(field_a, field_b) != 0) return false;
  while (old_list.gets(a, kCompareLineSize) && new_list.gets(b, kCompareLineSize))
    if (std::strcmp(a, b) != 0) return false;
  return true;
}

// An issue that is there but cannot be opened is not a missing one: an
// older one would be compared in its place, or none.
Status unreadable_issue(Env& env, const std::string& path, const Status& why) {
  Result<EntryType> there = look_at(env, path);
  if (!there.ok()) return there.status();
  if (*there != EntryType::None)
    return fault(ExitStatus::kFileFault, "Unable to open \"%s\" for input -- %s", shown_path(env, path).c_str(),
                 why.message().c_str());
  return Status();
}

// The name of the generic issue of generation g (0 this week, 1..2 the
// weeks before).
std::string generation_path(const RunConfig& cfg, const std::array<std::string, 4>& days, int g) {
  return build_path("", cfg.output_dir, cfg.outfile_name, days[static_cast<std::size_t>(g)]);
}

// The old issue: the newest generation that can be read, or the file of an
// explicit name. Sets list_path to the name tried last; the stream is null
// when there is none.
struct PreviousIssue {
  std::unique_ptr<Stream> list;
  int generation = 0;
};

Status open_previous_issue(Env& env, const RunConfig& cfg, const std::array<std::string, 4>& days, bool generic,
                           std::string& list_path, PreviousIssue& previous) {
  Status opened;
  if (generic) {
    for (int& g = previous.generation; g < 3; ++g) {
      list_path = generation_path(cfg, days, g);
      previous.list = env.open(list_path, Access::Read, StreamMode::Text, opened);
      if (previous.list) break;
      if (Status s = unreadable_issue(env, list_path, opened); !s.ok()) return s;
    }
  } else {
    list_path = build_path("", cfg.output_dir, cfg.outfile_name, "");
    previous.list = env.open(list_path, Access::Read, StreamMode::Text, opened);
    if (!previous.list) return unreadable_issue(env, list_path, opened);
  }
  return Status();
}

// The new list is the same as the old issue of generation g: the new one is
// dropped, the old one stands under this week's name and the older
// generations go.
Status keep_previous_issue(Env& env, const RunConfig& cfg, const std::array<std::string, 4>& days, StagedFile& made,
                         bool generic, int g, std::string& list_path) {
  // A new list left beside the old issue would be taken for a list not
  // yet finished by the next run: a failure here ends the run as any other.
  const std::string temp_path = made.temp_path();
  const Status removed = made.give_up();
  if (!removed)
    return fault(ExitStatus::kFileFault, "Unable to remove %s -- %s", shown_path(env, temp_path).c_str(),
                 removed.message().c_str());
  if (!generic) return Status();
  if (g == 1 || g == 2) {
    // The issue kept must stand under this week's name, or the week
    // would pass without one.
    const std::string current = generation_path(cfg, days, 0);
    const Status renamed = env.rename_file(list_path, current);
    if (!renamed)
      return fault(ExitStatus::kFileFault, "Unable to rename \"%s\" to \"%s\" -- %s", shown_path(env, list_path).c_str(),
                   shown_path(env, current).c_str(), renamed.message().c_str());
    list_path = current;
  }
  for (int older = g + 1; older <= 2; ++older) {
    const std::string path = generation_path(cfg, days, older);
    const Status removed_older = env.remove_file(path);
    if (removed_older) continue;
    Result<EntryType> there = look_at(env, path);
    if (!there.ok()) return there.status();
    if (*there != EntryType::None)
      return fault(ExitStatus::kFileFault, "Unable to remove %s -- %s", shown_path(env, path).c_str(),
                   removed_older.message().c_str());
  }
  return Status();
}

}  // namespace

Result<NewList> compare_with_previous_output(Env& env, const RunConfig& cfg, RunState& st, std::string& list_path,
                                             std::string& outfile_ext) {
  const auto& days = st.day_numbers;

  get_extension(&outfile_ext, cfg.outfile_name);
  const bool generic = outfile_ext.empty();
  PreviousIssue previous;
  if (Status s = open_previous_issue(env, cfg, days, generic, list_path, previous); !s.ok()) return s;
  std::unique_ptr<Stream>& old_list = previous.list;
  const int g = previous.generation;

  // The new list must be there before anything of the old issue is touched.
  StagedFile& made = st.list_file;
  const std::string temp_path = made.temp_path();
  Status opened;
  std::unique_ptr<Stream> new_list = env.open(temp_path, Access::Read, StreamMode::Text, opened);
  if (!new_list)
    return fault(ExitStatus::kFileFault, "Unable to open new list \"%s\" for input -- %s\n",
                 shown_path(env, temp_path).c_str(), opened.message().c_str());

  const bool unchanged = old_list && cfg.outdiff_name.empty() && same_list(*old_list, *new_list);
  // A list that could not be read to its end is not known to be the same.
  if ((old_list && old_list->error()) || new_list->error())
    return fault(ExitStatus::kFileFault, "Read error comparing \"%s\" with \"%s\" -- %s",
                 shown_path(env, temp_path).c_str(), shown_path(env, list_path).c_str(),
                 (new_list->error() ? new_list : old_list)->error_text().c_str());
  if (old_list) old_list->close_read();
  new_list->close_read();
  old_list.reset();
  new_list.reset();

  // From here on the new list is either dropped or given its final name.
  if (unchanged) {
    if (Status s = keep_previous_issue(env, cfg, days, made, generic, g, list_path); !s.ok()) return s;
    Console(env.out()).puts("Unchanged output file will NOT be submitted.\n");
    return NewList::Unchanged;
  }

  if (g != 0) list_path = generation_path(cfg, days, 0);
  // One step: the name holds the old issue or the new one, never neither;
  // the new name is on the disk before the issue is sent anywhere.
  const Status placed = made.put_in_place_as(list_path, true);
  if (!placed)
    return fault(ExitStatus::kFileFault, "Unable to rename \"%s\" to \"%s\" -- %s", shown_path(env, temp_path).c_str(),
                 shown_path(env, list_path).c_str(), placed.message().c_str());
  return NewList::Placed;
}

}  // namespace vx
