/*
 * Asks the environment about a path and sorts the answer into directory, file or nothing, keeping
 * a failed look apart as an error that carries its reason.
 */
#include "core/entry_look.h"

#include "core/fatal.h"
#include "fileutil/shown_path.h"

namespace vx {

Result<FileStatus> status_at(Env& env, const std::string& path) {
  FileStatus st;
  if (const Status looked = env.file_status(path, st); !looked)
    return fault(ExitStatus::kFileFault, "Unable to look at %s -- %s", shown_path(env, path).c_str(),
                 looked.message().c_str());
  return st;
}

Result<EntryType> look_at(Env& env, const std::string& path) {
  const Result<FileStatus> looked = status_at(env, path);
  if (!looked.ok()) return looked.status();
  const FileStatus& st = *looked;
  if (!st.exists) return EntryType::None;
  if (st.directory) return EntryType::Directory;
  // Devices count as files; anything else that exists is reported as None.
  return st.regular || st.device ? EntryType::File : EntryType::None;
}

}  // namespace vx
