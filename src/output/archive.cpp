// Archives of the published files: ARC archives made by the outside archiver
// "ARC", or ZIP archives made in process (ARCHIVER ZIP).
#include "output/archive.h"
#include "fileutil/shown_path.h"

#include <cstdint>
#include <new>

#include "fileutil/paths.h"
#include "output/archive_check.h"
#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_context.h"

namespace vx {

int run_command(Env& env, const std::string& program, const std::vector<std::string>& args) {
  try {
    return env.run_program(program, args);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

namespace {

// A file is archived only when it is larger than the threshold; a size that
// cannot be read (-1) compares as the largest unsigned value.
bool above_threshold(long long size, std::uint32_t threshold) {
  return static_cast<unsigned long long>(size) > threshold;
}

}  // namespace

char archive_letter(const RunConfig& cfg) { return cfg.zip_archives ? 'Z' : 'A'; }

int make_archive(Run& run, std::string& path, int kind) {
  RunConfig& cfg = run.cfg;
  if (cfg.outdiff_name.empty() && !above_threshold(file_size(run.env, path), cfg.archive_threshold))
    return 0;

  std::string name;
  std::string ext;
  split_path(path, nullptr, nullptr, &name, &ext);

  // A difference file named after the list (extension Dnn) goes into ADn
  // (ZDn) and is moved into the archive, as is any file of a kind above 0;
  // the list itself is added and stays.
  const char letter = archive_letter(cfg);
  if (cfg.archive_switch.empty()) cfg.archive_switch.push_back('A');
  if (!ext.empty() && ext[0] == 'D') {
    if (ext.size() < 2) ext.resize(2);
    ext[1] = 'D';
    cfg.archive_switch[0] = 'M';
  } else {
    cfg.archive_switch[0] = kind > 0 ? 'M' : 'A';
  }
  if (ext.empty())
    ext = std::string(1, letter);
  else
    ext[0] = letter;

  std::string archive = build_path("", cfg.output_dir, name, ext);
  normalize_path(archive);
  std::string file = path;
  normalize_path(file);

  Console out = run.out();
  out.printf("\nCreating archive \"%s\" containing \"%s\"\n", shown_path(run.env, archive).c_str(), shown_path(run.env, file).c_str());
  out.flush();  // the archiver writes to the same console

  const long long size = file_size(run.env, file);
  if (cfg.zip_archives) {
    std::string why;
    if (!run.env.pack_zip(archive, {file}, cfg.archive_switch[0] == 'M', &why)) {
      run.err().printf("%s\n", why.c_str());
      fatal_abort(ExitStatus::kArchiverFailed, 1, "Unable to create archive \"%s\"", shown_path(run.env, archive).c_str());
    }
  } else if (run_command(run.env, "ARC", {cfg.archive_switch, archive, file}) != 0) {
    fatal_abort(ExitStatus::kArchiverFailed, 1, "Unable to create archive \"%s\"", shown_path(run.env, archive).c_str());
  }
  // An archiver may report success after a failed write: the archive it
  // made must hold the file, whole. (A stand-in archiver that makes no file
  // at all is left to its own devices.) A ZIP archive was read back and
  // compared before it took its name.
  std::string made_why;
  if (!cfg.zip_archives && size >= 0 && look_at_entry(run.env, archive) != EntryType::None &&
      !archive_holds(run.env, archive, file.substr(last_component(file)), size, made_why))
    fatal_abort(ExitStatus::kArchiverFailed, 1, "Unable to create archive \"%s\" -- %s", shown_path(run.env, archive).c_str(), made_why.c_str());

  path = archive;
  return 1;
}

}  // namespace vx
