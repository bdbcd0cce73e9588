/*
 * Looks up a statement number in a table of pointers to RunConfig members and stores the path in
 * the one it finds, once check_directory has accepted it.
 */
#include "config/directory_setting.h"

#include "core/run_config.h"
#include "fileutil/paths.h"

namespace vx {

namespace {

struct DirectorySetting {
  int statement;
  std::string RunConfig::*field;
};

constexpr DirectorySetting kDirectorySettings[] = {
    {STMT_BADFILES, &RunConfig::badfiles_dir}, {STMT_MAILFILES, &RunConfig::mailfiles_dir},
    {STMT_MASTER, &RunConfig::master_dir},     {STMT_MESSAGES, &RunConfig::messages_dir},
    {STMT_OUTPATH, &RunConfig::output_dir},    {STMT_UPDATE, &RunConfig::update_dir},
    {STMT_UPLOADS, &RunConfig::uploads_dir},   {STMT_OUTBOUND, &RunConfig::outbound_dir},
    {STMT_REPORT, &RunConfig::report_dir},
};

}  // namespace

bool store_directory_setting(Env& env, RunConfig& cfg, const std::string& value, int statement) {
  for (const DirectorySetting& s : kDirectorySettings) {
    if (s.statement != statement) continue;
    // The check fills a local string, so a directory that fails leaves the setting as it was.
    std::string full;
    if (check_directory(env, full, value, kMaxPath + 1) != 0) return false;
    cfg.*s.field = std::move(full);
    return true;
  }
  // A number without a row gives the same false as a failed check.
  return false;
}

}  // namespace vx
