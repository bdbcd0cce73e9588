/*
 * Keeps a text file of one identity line per upload, by which a later run knows what it has
 * already told of. The earlier lines are loaded into sent.before once and searched there, while
 * the file is rewritten at the end from sent.now alone, so an identity that is not in sent.now
 * again is forgotten.
 */
#include "intake/receipts_sent.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/run_config.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "fileutil/staged_file.h"
#include "platform/env.h"
#include "platform/stream.h"

namespace vx {

namespace {

std::string memory_path(const RunConfig& cfg) { return build_path("", cfg.messages_dir, kReceiptsSentName, ""); }

}  // namespace

bool leaves_uploads(const RunConfig& cfg) { return !makes_list(cfg.process_mode) && cfg.update_dir.empty(); }

std::string upload_identity(Env& env, const std::string& path) {
  Status opened;  // an upload that cannot be read has no identity to remember
  std::unique_ptr<Stream> in = env.open(path, Access::Read, StreamMode::Binary, opened);
  if (!in) return {};
  // FNV-1a, 64 bits: a changed upload of the same size differs in it.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  long long size = 0;
  char block[65536];
  for (std::size_t got; (got = in->read(block, sizeof block)) > 0;) {
    size += static_cast<long long>(got);
    for (std::size_t i = 0; i < got; ++i) {
      hash ^= static_cast<unsigned char>(block[i]);
      hash *= 0x100000001b3ULL;
    }
  }
  // A read that broke off would give the size and hash of a part, so it counts as no identity.
  if (in->error()) return {};
  std::string name = path.substr(last_component(path));
  normalize_path(name);
  char tail[64];
  // An empty net931.txt gives "NET931.TXT 0 cbf29ce484222325": the hash is then still its starting
  // value.
  std::snprintf(tail, sizeof tail, " %lld %016llx", size, static_cast<unsigned long long>(hash));
  return name + tail;
}

bool receipts_remembered(Env& env, const RunConfig& cfg, ReceiptsSent& sent) {
  if (cfg.messages_dir.empty()) return false;
  if (!sent.read) {
    // Set before the open, so that a missing file is not tried again at each call.
    sent.read = true;
    Status opened;  // no memory yet: nothing was told
    std::unique_ptr<Stream> in = env.open(memory_path(cfg), Access::Read, StreamMode::Text, opened);
    std::string line;
    while (in && get_line(*in, line, 1024)) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (!line.empty()) sent.before.push_back(line);
    }
  }
  return leaves_uploads(cfg) || !sent.before.empty();
}

bool told_before(const ReceiptsSent& sent, const std::string& identity) {
  // Uploads that could not be read share the empty identity, which must not match.
  return !identity.empty() && std::find(sent.before.begin(), sent.before.end(), identity) != sent.before.end();
}

void keep_receipts_sent(Env& env, const RunConfig& cfg, const ReceiptsSent& sent) {
  if (cfg.messages_dir.empty()) return;
  const std::string path = memory_path(cfg);
  // A run that leaves uploads in place but has none to list removes the file too, or the old lines
  // would live on.
  if (!leaves_uploads(cfg) || sent.now.empty()) {
    if (env.entry_type(path) == EntryType::None) return;
    if (const Status removed = env.remove_file(path); !removed)
      Console(env.err()).printf("WARNING -- Unable to remove \"%s\" -- %s\n", shown_path(env, path).c_str(),
                                removed.message().c_str());
    return;
  }
  std::string text;
  for (const std::string& identity : sent.now) text += identity + "\r\n";
  // The file is replaced whole, so a run stopped midway does not leave a shortened list under its
  // name.
  if (const Status written = write_whole_file(env, path, text, StreamMode::Binary); !written)
    Console(env.err()).printf(
        "WARNING -- Unable to write \"%s\" -- %s: the next checking run may receipt its uploads again\n",
        shown_path(env, path).c_str(), written.message().c_str());
}

}  // namespace vx
