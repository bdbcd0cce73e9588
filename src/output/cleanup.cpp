// Removal of a file or of every generation of a generic name, and the
// end-of-run clean-up of old difference files and archives.
#include "output/cleanup.h"
#include "fileutil/shown_path.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fileutil/dir_scan.h"
#include "fileutil/paths.h"
#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_config.h"
#include "msg/flow_file.h"
#include "msg/hatch_outbound.h"
#include "output/archive.h"
#include "platform/archive_format.h"
#include "platform/env.h"

namespace vx {

namespace {

// Removes path when it names a plain file; anything else is passed over.
Status remove_plain_file(Env& env, const std::string& path) {
  // A generation that stays would be taken for a current one later.
  const Result<EntryType> there = look_at(env, path);
  if (!there.ok()) return there.status();
  if (there.value() != EntryType::File) return Status();
  const Status removed = env.remove_file(path);
  if (!removed) return fault(ExitStatus::kFileFault, "Unable to remove %s -- %s", shown_path(env, path).c_str(),
                             removed.message().c_str());
  return Status();
}

}  // namespace

Status remove_files(Env& env, const std::string& dir, const std::string& name, const std::string& ext) {
  if (dir.empty()) return Status();
  if (get_extension(nullptr, name) > 0) return remove_plain_file(env, build_path("", dir, name, ""));
  if (!ext.empty()) return remove_plain_file(env, build_path("", dir, name, ext));
  std::string pattern = name + ".*";
  if (pattern.size() > kMaxPath) pattern.resize(kMaxPath);
  DirScan scan;
  const std::string* first = scan_first(env, scan, dir, pattern);
  if (scan.failed)
    return fault(ExitStatus::kFileFault, "Unable to read directory \"%s\" -- %s", shown_path(env, dir).c_str(),
                 scan.error.c_str());
  for (const std::string* found = first; found != nullptr; found = scan_next(scan)) {
    if (Status removed = remove_plain_file(env, build_path("", dir, *found, "")); !removed.ok()) {
      scan_end(scan);
      return removed;
    }
  }
  scan_end(scan);
  return Status();
}

namespace {

// The files of the three issues before this one that the clean-up removes:
// the difference files and the archives of the list and of the difference.
Result<std::vector<std::string>> old_generations(Env& env, const RunConfig& cfg,
                                                 const std::array<std::string, 4>& day_numbers) {
  std::vector<std::string> old_files;
  Status looked;  // the first look that could not be made
  auto add_generation = [&](const std::string& name, const std::string& ext) {
    if (name.empty() || !looked.ok()) return;
    std::string path = build_path("", cfg.output_dir, name, ext);
    const Result<EntryType> there = look_at(env, path);
    if (!there.ok()) looked = there.status();
    if (there.ok() && there.value() == EntryType::File) old_files.push_back(std::move(path));
  };
  // Archives in another format than the default (ARC) take the default
  // format's archives of earlier runs with them.
  const ArchiveFormat& format = archive_format(env, cfg);
  std::string letters(1, format.letter());
  const char default_letter = env.archive_formats().front()->letter();
  if (default_letter != format.letter()) letters.push_back(default_letter);
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string& day = day_numbers[static_cast<std::size_t>(slot)];
    if (day.size() != 3) continue;
    const std::string tail2 = day.substr(1);  // d2 d3
    const std::string tail1 = day.substr(2);  // d3
    if (!cfg.outdiff_name.empty()) {
      add_generation(cfg.outdiff_name, day);
      for (char letter : letters) add_generation(cfg.outdiff_name, letter + tail2);
    }
    add_generation(cfg.outfile_name, "D" + tail2);
    for (char letter : letters) {
      add_generation(cfg.outfile_name, letter + tail2);
      add_generation(cfg.outfile_name, letter + ("D" + tail1));
    }
  }
  if (!looked.ok()) return looked;
  return old_files;
}

// Removes the files and drops the lines of those that went from the flow
// files (with their TIC files), the busy flags held the while; failed gets
// the first file that stayed, and why.
Status remove_under_flags(Env& env, const RunConfig& cfg, const std::vector<std::string>& old_files,
                          std::string& failed) {
  // A file sent through the outbound goes together with its line in the flow
  // file, under the node's busy flag: the mailer never finds a line whose
  // file is gone.
  HeldFlag held = hold_submission_node(env, cfg, "old issues not removed");
  if (!held.ok()) return held.status();
  std::unique_ptr<BusyFlag> flag = std::move(held.value());
  // So do the files hatched for the file-echo hub, with their TIC files.
  HeldFlag hub_held = hold_hatch_node(env, cfg, flag != nullptr, false, "old issues not removed");
  if (!hub_held.ok()) return hub_held.status();
  std::unique_ptr<BusyFlag> hub_flag = std::move(hub_held.value());
  std::vector<std::string> removed;
  for (const std::string& path : old_files) {
    std::string host = env.host_path(path);
    const Status gone = env.remove_file(path);
    if (gone) {
      removed.push_back(std::move(host));
    } else if (failed.empty()) {
      failed = shown_path(env, path) + " -- " + gone.message();
    }
  }
  if (flag) {
    if (Status s = drop_from_outbound(env, cfg, removed); !s.ok()) return s;
  }
  if (hub_flag || flag) {
    if (Status s = drop_hatched(env, cfg, removed); !s.ok()) return s;
  }
  if (hub_flag) {
    if (Status s = hub_flag->release(); !s.ok()) return s;
  }
  if (flag) return flag->release();
  return Status();
}

}  // namespace

Status remove_old_generations(Env& env, const RunConfig& cfg, const std::array<std::string, 4>& day_numbers) {
  if (!cfg.cleanup || cfg.output_dir.empty()) return Status();
  if (get_extension(nullptr, cfg.outfile_name) > 0) return Status();
  const Result<std::vector<std::string>> old_files = old_generations(env, cfg, day_numbers);
  if (!old_files.ok()) return old_files.status();
  if (old_files.value().empty()) return Status();
  std::string failed;  // the first file that stays, and why
  if (Status s = remove_under_flags(env, cfg, old_files.value(), failed); !s.ok()) return s;
  // A generation that stays would be taken for a current one later.
  if (!failed.empty()) return fault(ExitStatus::kFileFault, "Unable to remove %s", failed.c_str());
  return Status();
}

}  // namespace vx
