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

// What make_archive archives: a list, which stays beside its archive (unless
// it is the difference file named after the list, extension Dnn), or the
// difference file, which is moved into it.
enum class ArchiveKind { List, Difference };

// Archives the file at path: true when an archive was made (path then names
// it and the summary lists it), false when not archived. An archiver that
// failed is a failure that ends the run (253).
Result<bool> make_archive(Env& env, const RunConfig& cfg, RunSummary& summary, std::string& path,
                          ArchiveKind kind);

}  // namespace vx
