/*
 * Tests settings that depend on each other, which no single statement can judge, so the statements
 * must have been stored before it is called.
 */
#include "config/hatch_checks.h"

#include "core/run_config.h"

namespace vx {

bool check_hatching(RunConfig& cfg, Console err) {
  const bool hatching = !cfg.hatch_list_area.empty() || !cfg.hatch_diff_area.empty();
  if (!hatching && !cfg.hatch_to_given()) return true;
  // Faults are gathered rather than returned at once, so one run prints them all.
  bool ok = true;
  if (hatching && !cfg.hatch_to_given()) {
    err.puts("HATCH given without HATCHTO: no file-echo hub to hatch to\n");
    ok = false;
  }
  if (cfg.hatch_to_given() && cfg.outbound_dir.empty()) {
    err.puts("HATCHTO given without OUTBOUND: no outbound to queue the files for the hub in\n");
    ok = false;
  }
  if (hatching && (cfg.own_address.zone == 0 || cfg.own_address.net == 0)) {
    err.puts("HATCH needs the own address with its zone (NETADRESS zone:net/node)\n");
    ok = false;
  }
  // A hub given without a zone takes the own one: with the own address 2:240/1, zone 0 becomes 2.
  if (cfg.hatch_hub.zone == 0) cfg.hatch_hub.zone = cfg.own_address.zone;
  return ok;
}

}  // namespace vx
