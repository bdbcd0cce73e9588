// Archives of the published files, in the format of the ARCHIVER statement
// (platform/archive_format.h): ARC archives made by the outside archiver,
// ZIP archives made in process.
#include "output/archive.h"
#include "fileutil/shown_path.h"

#include <cstdint>

#include "fileutil/paths.h"
#include "platform/archive_format.h"
#include "platform/env.h"
#include "core/fatal.h"
#include "core/run_config.h"
#include "core/run_summary.h"

namespace vx {

namespace {

// A file is archived only when it is larger than the threshold; a size that
// cannot be read (-1) compares as the largest unsigned value.
bool above_threshold(long long size, std::uint32_t threshold) {
  return static_cast<unsigned long long>(size) > threshold;
}

}  // namespace

const ArchiveFormat& archive_format(Env& env, const RunConfig& cfg) {
  const ArchiveFormats& formats = env.archive_formats();
  const ArchiveFormat* format = format_by_letter(formats, cfg.archive_format);
  return format != nullptr ? *format : *formats.front();
}

Result<bool> make_archive(Env& env, const RunConfig& cfg, RunSummary& summary, std::string& path,
                          ArchiveKind kind) {
  if (cfg.outdiff_name.empty() && !above_threshold(file_size(env, path), cfg.archive_threshold))
    return false;

  std::string name;
  std::string ext;
  split_path(path, nullptr, nullptr, &name, &ext);

  // A difference file named after the list (extension Dnn) goes into ADn
  // (ZDn) and is moved into the archive, as is the OUTDIFF difference file;
  // the list itself is added and stays. The ARC statement's digit goes with
  // it, for the formats that take one.
  const ArchiveFormat& format = archive_format(env, cfg);
  PackRequest how;
  how.variant = cfg.archive_switch.size() > 1 ? cfg.archive_switch.substr(1) : std::string();
  if (!ext.empty() && ext[0] == 'D') {
    if (ext.size() < 2) ext.resize(2);
    ext[1] = 'D';
    how.move = true;
  } else {
    how.move = kind == ArchiveKind::Difference;
  }
  if (ext.empty())
    ext = std::string(1, format.letter());
  else
    ext[0] = format.letter();

  std::string archive = build_path("", cfg.output_dir, name, ext);
  normalize_path(archive);
  std::string file = path;
  normalize_path(file);

  Console out(env.out());
  out.printf("\nCreating archive \"%s\" containing \"%s\"\n", shown_path(env, archive).c_str(),
             shown_path(env, file).c_str());
  out.flush();  // the archiver writes to the same console

  const Status made = env.pack_archive(format, archive, {file}, how);
  if (!made) {
    // A reason found in the archive made goes into the abort line; any
    // other is told on a line of its own (an archiver's own complaint is
    // on the console already).
    const std::string shown = shown_path(env, archive);
    if (made.code() == Status::Code::kInvalid)
      return fault(ExitStatus::kArchiverFailed, "Unable to create archive \"%s\" -- %s", shown.c_str(),
                   made.message().c_str());
    if (!made.message().empty()) Console(env.err()).printf("%s\n", made.message().c_str());
    return fault(ExitStatus::kArchiverFailed, "Unable to create archive \"%s\"", shown.c_str());
  }

  summary.issue.made.push_back("archive " + archive.substr(last_component(archive)));
  path = archive;
  return true;
}

}  // namespace vx
