// Filing a file away: moved by rename, or copied through text streams when
// copying is asked for or the rename cannot be done (another drive).
#include "output/transfer.h"

#include <cctype>
#include <memory>

#include "fileutil/paths.h"
#include "core/fatal.h"
#include "core/run_context.h"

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

// Copies source to dest character by character through text streams. The
// source is kept until the copy stands complete.
void copy_text_file(Env& env, const std::string& source, const std::string& dest) {
  std::unique_ptr<Stream> out = env.open(dest, Access::Write, StreamMode::Text);
  if (!out) fatal_abort(254, 1, "Unable to open %s for output", dest.c_str());
  std::unique_ptr<Stream> in = env.open(source, Access::Read, StreamMode::Text);
  if (!in) {
    // No empty file is left standing in place of the one that could not be read.
    out->close();
    out.reset();
    env.remove_file(dest);
    fatal_abort(254, 1, "Unable to open %s for input", source.c_str());
  }
  std::string block;
  block.reserve(8192);
  bool ok = true;
  for (int c = in->getc(); c != -1 && ok; c = in->getc()) {
    block.push_back(static_cast<char>(c));
    if (block.size() == 8192) {
      ok = out->write(block.data(), block.size());
      block.clear();
    }
  }
  if (ok && !block.empty()) ok = out->write(block.data(), block.size());
  in->close();
  ok = out->close() && ok;
  if (!ok) fatal_abort(254, 1, "Unable to write %s", dest.c_str());
}

}  // namespace

void transfer_file(Run& run, int copy, const std::string& source, const std::string& dest_dir,
                   const std::string& dest_name) {
  if (dest_name.empty()) return;
  Env& env = run.env;

  const bool generic = get_extension(nullptr, dest_name) == 0;
  const std::string dest = build_path("", dest_dir, dest_name, generic ? run.st.day_numbers[0] : "");

  // The same file under another spelling: deleting the destination would
  // delete the source.
  if (same_path_text(dest, source)) return;
  const std::string host_dest = env.host_path(dest);
  if (!host_dest.empty() && host_dest == env.host_path(source)) return;

  run.out().printf("%sing \"%s\" to \"%s\"\n", copy ? "Copy" : "Mov", source.c_str(), dest.c_str());

  env.remove_file(dest);
  if (!copy && env.rename_file(source, dest)) return;

  copy_text_file(env, source, dest);
  if (!copy) env.remove_file(source);
}

}  // namespace vx
