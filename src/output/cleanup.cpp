// Removal of a file or of every generation of a generic name, and the
// end-of-run clean-up of old difference files and archives.
#include "output/cleanup.h"

#include <array>

#include "fileutil/dir_scan.h"
#include "fileutil/paths.h"
#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_context.h"

namespace vx {

namespace {

// Removes path when it names a plain file; anything else is passed over.
void remove_plain_file(Env& env, const std::string& path) {
  // A generation that stays would be taken for a current one later.
  if (look_at_entry(env, path) == EntryType::File && !env.remove_file(path))
    fatal_abort(254, 1, "Unable to remove %s -- %s", path.c_str(), env.last_error().c_str());
}

}  // namespace

void remove_files(Env& env, const std::string& dir, const std::string& name, const std::string& ext) {
  if (dir.empty()) return;
  if (get_extension(nullptr, name) > 0) {
    remove_plain_file(env, build_path("", dir, name, ""));
    return;
  }
  if (!ext.empty()) {
    remove_plain_file(env, build_path("", dir, name, ext));
    return;
  }
  std::string pattern = name + ".*";
  if (pattern.size() > kMaxPath) pattern.resize(kMaxPath);
  DirScan scan;
  const std::string* first = scan_first(env, scan, dir, pattern);
  if (scan.failed)
    fatal_abort(254, 1, "Unable to read directory \"%s\" -- %s", dir.c_str(), scan.error.c_str());
  for (const std::string* found = first; found != nullptr; found = scan_next(scan))
    remove_plain_file(env, build_path("", dir, *found, ""));
  scan_end(scan);
}

void remove_old_generations(Run& run) {
  const RunConfig& cfg = run.cfg;
  if (cfg.cleanup == 0 || cfg.output_dir.empty()) return;
  if (get_extension(nullptr, cfg.outfile_name) > 0) return;

  auto remove_generation = [&](const std::string& name, const std::string& ext) {
    if (!name.empty()) remove_plain_file(run.env, build_path("", cfg.output_dir, name, ext));
  };
  // With ZIP archives the ARC archives of earlier runs go as well.
  const std::string letters = cfg.zip_archives ? "ZA" : "A";
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string& day = run.st.day_numbers[static_cast<std::size_t>(slot)];
    if (day.size() != 3) continue;
    const std::string tail2 = day.substr(1);  // d2 d3
    const std::string tail1 = day.substr(2);  // d3
    if (!cfg.outdiff_name.empty()) {
      remove_generation(cfg.outdiff_name, day);
      for (char letter : letters) remove_generation(cfg.outdiff_name, letter + tail2);
    }
    remove_generation(cfg.outfile_name, "D" + tail2);
    for (char letter : letters) {
      remove_generation(cfg.outfile_name, letter + tail2);
      remove_generation(cfg.outfile_name, letter + ("D" + tail1));
    }
  }
}

}  // namespace vx
