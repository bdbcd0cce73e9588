#include "core/entry_look.h"

#include "core/fatal.h"
#include "fileutil/shown_path.h"

namespace vx {

Result<EntryType> look_at(Env& env, const std::string& path) {
  FileStatus st;
  const Status looked = env.file_status(path, st);
  if (!looked) return fault(ExitStatus::kFileFault, "Unable to look at %s -- %s", shown_path(env, path).c_str(),
                            looked.message().c_str());
  if (!st.exists) return EntryType::None;
  if (st.directory) return EntryType::Directory;
  return st.regular || st.device ? EntryType::File : EntryType::None;
}

}  // namespace vx
