#pragma once

#include <string>

namespace vx {
class ArchiveFormat;
struct Run;
struct RunConfig;
class Env;

// The format archives are made in (the ARCHIVER statement; ARC when none).
const ArchiveFormat& archive_format(Env& env, const RunConfig& cfg);

// 1 when an archive was made (path then names it), 0 when not archived.
int make_archive(Run& run, std::string& path, int kind);

}  // namespace vx
