// Filing a file away: moved by rename (or, on another drive, copied byte for
// byte and the source removed), or copied as text when copying is asked for.
#include "output/transfer.h"
#include "fileutil/shown_path.h"

#include <cctype>
#include <memory>

#include "fileutil/paths.h"
#include "fileutil/staged_file.h"
#include "core/entry_look.h"
#include "core/fatal.h"

namespace vx {

namespace {

// Two path texts that name the same place: equal without regard to letter
// case or to the kind of separator.
bool same_path_text(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i] == '/' ? '\\' : a[i]);
    unsigned char y = static_cast<unsigned char>(b[i] == '/' ? '\\' : b[i]);
    if (std::toupper(x) != std::toupper(y)) return false;
  }
  return true;
}

// Copies source to dest through streams of the given mode. The copy is
// written under a temporary name and put in place whole; the source is
// untouched. The reason of a failure to open goes to the console before the
// failure is returned.
Status copy_file(Env& env, const std::string& source, const std::string& dest, StreamMode mode) {
  StagedFile out;
  if (const Status made = out.open(env, dest, mode); !made) {
    Console(env.err()).printf("%s -- %s\n", shown_path(env, dest).c_str(), made.message().c_str());
    return fault(ExitStatus::kFileFault, "Unable to open %s for output", shown_path(env, dest).c_str());
  }
  Status opened;
  std::unique_ptr<Stream> in = env.open(source, Access::Read, mode, opened);
  if (!in) {
    Console(env.err()).printf("%s -- %s\n", shown_path(env, source).c_str(), opened.message().c_str());
    out.abandon();
    return fault(ExitStatus::kFileFault, "Unable to open %s for input", shown_path(env, source).c_str());
  }
  std::string block;
  block.reserve(8192);
  bool ok = true;
  for (int c = in->getc(); c != -1 && ok; c = in->getc()) {
    block.push_back(static_cast<char>(c));
    if (block.size() == 8192) {
      ok = out.stream().write(block.data(), block.size());
      block.clear();
    }
  }
  if (ok && !block.empty()) ok = out.stream().write(block.data(), block.size());
  if (in->error())
    return fault(ExitStatus::kFileFault, "Read error on %s -- %s", shown_path(env, source).c_str(),
                 in->error_text().c_str());
  in->close_read();
  const Status placed = ok ? out.put_in_place(true) : Status::io_error(out.stream().error_text());
  if (!placed)
    return fault(ExitStatus::kFileFault, "Unable to write %s -- %s", shown_path(env, dest).c_str(),
                 placed.message().c_str());
  return Status();
}

}  // namespace

Status transfer_file(Env& env, const std::string& day_number, Transfer how, const std::string& source,
                     const std::string& dest_dir, const std::string& dest_name) {
  if (dest_name.empty()) return Status();
  const bool copy = how == Transfer::Copy;

  const bool generic = get_extension(nullptr, dest_name) == 0;
  const std::string dest = build_path("", dest_dir, dest_name, generic ? day_number : "");

  // The same file under another spelling: deleting the destination would
  // delete the source.
  if (same_path_text(dest, source)) return Status();
  const std::string host_dest = env.host_path(dest);
  if (!host_dest.empty() && host_dest == env.host_path(source)) return Status();

  Console(env.out()).printf("%sing \"%s\" to \"%s\"\n", copy ? "Copy" : "Mov", shown_path(env, source).c_str(),
                            shown_path(env, dest).c_str());

  // A file of that name is replaced: one that cannot go makes the rename
  // and the copy below fail, with their reason.
  env.remove_file(dest).ignore();
  if (!copy && env.rename_file(source, dest)) {
    // Filed under the permissions of the files the run makes, not those the
    // uploader gave it.
    if (const Status moded = env.give_usual_mode(dest); !moded)
      Console(env.err()).printf("Unable to set the permissions of %s -- %s\n", shown_path(env, dest).c_str(),
                                moded.message().c_str());
    return Status();
  }

  // A move the rename cannot do (another file system) copies every byte as
  // it is (a rejected file may hold anything, a 0x1A byte included), and the
  // source goes only once the copy stands in place.
  if (Status copied = copy_file(env, source, dest, copy ? StreamMode::Text : StreamMode::Binary); !copied.ok())
    return copied;
  if (copy) return Status();
  const Status removed = env.remove_file(source);
  if (!removed)
    return fault(ExitStatus::kFileFault, "Unable to remove %s -- %s", shown_path(env, source).c_str(),
                 removed.message().c_str());
  return Status();
}

std::string dated_name(const std::string& name, const std::string& day_number) {
  return get_extension(nullptr, name) == 0 ? name + "." + day_number : name;
}

Result<std::string> free_name_in(Env& env, const std::string& day_number, const std::string& dir,
                                 const std::string& dest_name) {
  const std::string name = dated_name(dest_name, day_number);
  for (int n = 0; n <= 999; ++n) {
    const std::string candidate = n == 0 ? name : name + "." + std::to_string(n);
    const Result<EntryType> there = look_at(env, build_path("", dir, candidate, ""));
    if (!there.ok()) return there.status();
    if (there.value() == EntryType::None) return candidate;
  }
  return fault(ExitStatus::kFileFault, "No free name for %s in %s", name.c_str(), shown_path(env, dir).c_str());
}

}  // namespace vx
