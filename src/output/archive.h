#pragma once

#include <string>

#include "platform/status.h"

namespace vx {
class ArchiveFormat;
struct RunConfig;
struct RunSummary;
class Env;

// The format archives are made in (the ARCHIVER statement; ARC when none).
const ArchiveFormat& archive_format(Env& env, const RunConfig& cfg);

// Archives the file at path (a kind above 0 is moved into the archive, the
// list stays): true when an archive was made (path then names it and the
// summary lists it), false when not archived. An archiver that failed is a
// failure that ends the run (253).
Result<bool> make_archive(Env& env, const RunConfig& cfg, RunSummary& summary, std::string& path, int kind);

}  // namespace vx
