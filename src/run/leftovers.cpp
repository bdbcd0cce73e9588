// What a run stopped midway (killed, or the host gone) leaves under the
// program's own temporary names, removed by the next run once it holds the
// output directory's lock: no run at work can own them then.
#include <string>
#include <vector>

#include "core/fatal.h"
#include "core/run_context.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "fileutil/staged_file.h"
#include "platform/env.h"
#include "platform/zip_archive.h"
#include "run/run_steps.h"
#include "run/run_abort.h"

namespace vx {

namespace {

// The temporary names: a file written whole before it takes its name
// ("~NAME.EXT~", see fileutil/staged_file.h) and an archive being packed
// beside the issue (".vorlix-zip-XXXXXX").
constexpr const char* kLeftoverPatterns[] = {kStagedTempPattern, platform::kZipTempPattern};

void clear_directory(Run& run, const std::string& dir) {
  for (const char* pattern : kLeftoverPatterns) {
    std::vector<std::string> names;
    if (const Status listed = run.env.list_files(dir, pattern, names); !listed)
      return;  // a directory that cannot be read is said so where it is used
    for (const std::string& name : names) {
      const std::string path = build_path("", dir, name, "");
      run.out().printf("Removing \"%s\", left by a run that was stopped\n", shown_path(run.env, path).c_str());
      if (const Status removed = run.env.remove_file(path); !removed)
        fatal_abort(ExitStatus::kFileFault, "Unable to remove %s -- %s", shown_path(run.env, path).c_str(),
                    removed.message().c_str());
    }
  }
}

}  // namespace

void clear_run_leftovers(Run& run) {
  if (!run.st.run_lock) return;  // without the lock another run may own them
  const RunConfig& cfg = run.cfg;
  const std::string* dirs[] = {&cfg.output_dir,   &cfg.master_dir,   &cfg.update_dir,  &cfg.badfiles_dir,
                               &cfg.uploads_dir,  &cfg.mailfiles_dir, &cfg.messages_dir, &cfg.outbound_dir,
                               &cfg.report_dir};
  std::vector<std::string> done;
  for (const std::string* dir : dirs) {
    if (dir->empty()) continue;
    std::string key = *dir;
    normalize_path(key);
    bool seen = false;
    for (const std::string& d : done) seen = seen || d == key;
    if (seen) continue;
    done.push_back(key);
    clear_directory(run, *dir);
  }
}

}  // namespace vx
