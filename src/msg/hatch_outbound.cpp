#include "msg/hatch_outbound.h"

#include <cstdio>
#include <memory>

#include "core/crc32.h"
#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_config.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "msg/tic_file.h"
#include "platform/env.h"
#include "platform/host_paths.h"

namespace vx {

namespace {

// A TIC file of ours has at most a few hundred bytes: a larger file of that
// name is not one.
constexpr std::size_t kTicReadLimit = 4096;

// The text of the file at path, up to one byte past kTicReadLimit (empty when
// it is not there); false when it cannot be read.
bool read_small_file(Env& env, const std::string& path, std::string& text) {
  return env.read_head(path, kTicReadLimit + 1, text).ok();
}

}  // namespace

bool hatches(const RunConfig& cfg) {
  return cfg.hatch_to_given() && (!cfg.hatch_list_area.empty() || !cfg.hatch_diff_area.empty());
}

HeldFlag hold_hatch_node(Env& env, const RunConfig& cfg, bool submission_held, bool make_dir,
                         const std::string& what_fails) {
  if (!hatches(cfg) || cfg.outbound_dir.empty()) return HeldFlag(nullptr);
  NetAddress submitted = cfg.submit_address;
  if (submitted.zone == 0) submitted.zone = cfg.own_address.zone;
  const bool submits_there = (cfg.message_flags & MSG_SEND_MASK) != 0 && submitted == cfg.hatch_hub;
  if (submits_there && submission_held) return HeldFlag(nullptr);
  if (make_dir) return hold_queue_node(env, cfg, cfg.hatch_hub, what_fails);
  return hold_queued_node(env, cfg, cfg.hatch_hub, what_fails);
}

Result<std::string> tic_path_for(Env& env, const RunConfig& cfg, const std::string& area,
                                 const std::string& file_name) {
  // The name comes from the area and the file, so that a rerun finds its
  // own TIC again; a name that another file has already moves on by one.
  const std::string key = platform::upper_ascii(area) + " " + platform::upper_ascii(file_name);
  std::uint32_t seed = crc32_step(0, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  for (int tries = 0; tries < 256; ++tries, ++seed) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(seed));
    const std::string path = build_path("", cfg.outbound_dir, name, "tic");
    const Result<EntryType> looked = look_at(env, path);
    if (!looked.ok()) return looked.status();
    const EntryType there = looked.value();
    if (there == EntryType::None) return path;
    std::string text;
    if (there == EntryType::File && read_small_file(env, path, text) && text.size() <= kTicReadLimit &&
        platform::equal_ignoring_case(tic_field(text, "Area"), area) &&
        platform::equal_ignoring_case(tic_field(text, "File"), file_name))
      return path;
  }
  return fault(ExitStatus::kFileFault, "No free name for a TIC file in %s -- \"%s\" not hatched into %s",
               shown_path(env, cfg.outbound_dir).c_str(), file_name.c_str(), area.c_str());
}

Status drop_hatched(Env& env, const RunConfig& cfg, const std::vector<std::string>& removed_host_files) {
  if (!hatches(cfg) || cfg.outbound_dir.empty() || removed_host_files.empty()) return Status::ok_status();
  std::vector<std::string> removed_names;
  for (const std::string& host : removed_host_files) removed_names.push_back(platform::host_base_name(host));
  // The TIC files in the outbound whose File is one of the removed files,
  // by their host paths.
  std::vector<std::pair<std::string, std::string>> tics;  // host path, program path
  auto is_removed = [&](const std::string& path) {
    for (const std::string& host : removed_host_files)
      if (path == host) return true;
    const std::string name = platform::host_base_name(path);
    if (name.size() != 12 || !platform::equal_ignoring_case(name.substr(8), ".tic")) return false;
    const std::string program = build_path("", cfg.outbound_dir, name, "");
    if (env.host_path(program) != path) return false;
    std::string text;
    if (!read_small_file(env, program, text)) return false;
    const std::string file = tic_field(text, "File");
    for (const std::string& gone : removed_names)
      if (file == gone) {
        tics.emplace_back(path, program);
        return true;
      }
    return false;
  };
  if (Status dropped = drop_flow_lines(env, cfg, cfg.hatch_hub, is_removed).status(); !dropped.ok()) return dropped;
  for (const auto& [host, program] : tics) {
    const Status gone = env.remove_file(program);
    if (gone) continue;
    const Result<EntryType> left = look_at(env, program);
    if (!left.ok()) return left.status();
    if (left.value() != EntryType::None)
      return fault(ExitStatus::kFileFault, "Unable to remove TIC file %s -- %s", shown_path(env, program).c_str(),
                   gone.message().c_str());
  }
  return Status::ok_status();
}

}  // namespace vx
