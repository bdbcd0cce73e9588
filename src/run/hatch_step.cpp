/*
 * Announces the files of a new issue to the file-echo hub. hatch_issue picks the files that have
 * both an area and a path and passes each to hatch_file, which measures it, describes it in a TIC
 * file, and queues the two together. The steps run in that order because the TIC needs the size
 * and CRC, and must be on disk before the queue names it. A failure at one of these steps ends the
 * run.
 */
#include "run/hatch_step.h"

#include <memory>
#include <vector>

#include "core/crc32.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "fileutil/shown_path.h"
#include "fileutil/staged_file.h"
#include "msg/address.h"
#include "msg/flow_file.h"
#include "run/list_frame.h"
#include "msg/hatch_outbound.h"
#include "msg/tic_file.h"
#include "platform/host_paths.h"
#include "platform/env.h"
#include "run/run_abort.h"
#include "run/usage.h"

namespace vx {

namespace {

// Size and CRC-32 of the file's bytes, read as they are stored.
void measure_file(Run& run, const std::string& path, const std::string& what_fails, long long& size,
                  std::uint32_t& crc) {
  Status opened;
  // Binary mode matters here: a translated line end would change both the size and the CRC, and
  // they would no longer describe the file that is sent.
  std::unique_ptr<Stream> in = run.env.open(path, Access::Read, StreamMode::Binary, opened);
  if (!in)
    fatal_abort(ExitStatus::kFileFault, "Unable to read %s (%s) -- %s", shown_path(run.env, path).c_str(),
                opened.message().c_str(), what_fails.c_str());
  size = 0;
  crc = 0;
  char buffer[65536];
  for (std::size_t got; (got = in->read(buffer, sizeof buffer)) > 0;) {
    crc = crc32_step(crc, reinterpret_cast<const unsigned char*>(buffer), got);
    size += static_cast<long long>(got);
  }
  // The loop ends on a zero read, which a fault can cause as well as the end of the file. Without
  // this test the TIC could carry the size and CRC of only a part.
  if (in->error())
    fatal_abort(ExitStatus::kFileFault, "Unable to read %s (%s) -- %s", shown_path(run.env, path).c_str(),
                in->error_text().c_str(), what_fails.c_str());
  in->close_read();
}


void hatch_file(Run& run, const std::string& path, const std::string& area, const std::string& desc,
                BusyFlag* hub_flag) {
  const RunConfig& cfg = run.cfg;
  const std::string host = run.env.host_path(path);
  const std::string name = platform::host_base_name(host);
  const std::string hub = format_zone_net_node(cfg.hatch_hub);
  // The common ending of the fault messages below, so that each one names the file, the area and
  // the hub that went without it.
  const std::string what_fails = "\"" + name + "\" not hatched into " + area + " for " + hub;
  // Tested before anything is written, so a name that cannot be used leaves no TIC file behind.
  if (!fits_tic_file_name(name))
    fatal_abort(ExitStatus::kFileFault, "The name of %s cannot stand in a TIC file -- %s", shown_path(run.env, path).c_str(),
                what_fails.c_str());

  TicFile tic;
  tic.area = area;
  tic.own = cfg.own_address;
  tic.hub = cfg.hatch_hub;
  tic.file = name;
  tic.desc = desc;
  measure_file(run, path, what_fails, tic.size, tic.crc);
  tic.created = std::string(kProgramName) + " " + kVersion;
  tic.when = run.env.now();
  // Derived from the moment already stored in when, not from a second reading of the clock, so the
  // two times cannot disagree.
  tic.when_utc = run.env.utc_time(tic.when);
  tic.password = cfg.hatch_password;

  const std::string tic_path = or_abort(tic_path_for(run.env, cfg, area, name));
  if (const Status written = write_whole_file(run.env, tic_path, tic_text(tic), StreamMode::Binary); !written)
    fatal_abort(ExitStatus::kFileFault, "Unable to write TIC file %s (%s) -- %s", shown_path(run.env, tic_path).c_str(),
                written.message().c_str(), what_fails.c_str());
  // The file stays where it is published; the TIC goes once it is sent.
  or_abort(queue_entries_in_outbound(run.env, cfg, cfg.hatch_hub, cfg.hatch_flags, {{'\0', path}, {'^', tic_path}},
                                     hub_flag, what_fails));
  // Reached only when the queueing has succeeded, so the console and the summary name no file that
  // failed.
  run.out().printf("\nHatching \"%s\" into %s for %s\n", shown_path(run.env, path).c_str(), area.c_str(), hub.c_str());
  run.summary.hatched.push_back({host, area, hub});
}

}  // namespace

void hatch_issue(Run& run, const PublishedFiles& files, BusyFlag* hub_flag) {
  const RunConfig& cfg = run.cfg;
  if (!hatches(cfg)) return;
  const std::string issue = issue_title(run.cfg, run.st);
  // An empty area or an empty path skips that file alone; the list and the difference file are
  // decided separately.
  if (!cfg.hatch_list_area.empty() && !files.list.empty())
    hatch_file(run, files.list, cfg.hatch_list_area, issue, hub_flag);
  if (!cfg.hatch_diff_area.empty() && !files.diff.empty())
    hatch_file(run, files.diff, cfg.hatch_diff_area, "Difference file to " + issue, hub_flag);
}

}  // namespace vx
