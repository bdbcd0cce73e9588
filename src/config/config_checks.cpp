#include "config/config_checks.h"
#include "fileutil/shown_path.h"

#include <string>

#include "core/run_config.h"
#include "config/hatch_checks.h"
#include "nodelist/entry_kind.h"
#include "platform/env.h"

namespace vx {

namespace {

// Two directory settings that must not name the same directory; `shown` is
// the one whose text the message shows.
struct DirectoryConflict {
  std::string RunConfig::*first;
  std::string RunConfig::*second;
  std::string RunConfig::*shown;
  const char* format;
};

constexpr DirectoryConflict kConflicts[] = {
    {&RunConfig::uploads_dir, &RunConfig::master_dir, &RunConfig::master_dir,
     "UPLoads and MASter both specify \"%s\"\n"},
    {&RunConfig::mailfiles_dir, &RunConfig::master_dir, &RunConfig::master_dir,
     "MAIlfiles and MASter both specify \"%s\"\n"},
    {&RunConfig::update_dir, &RunConfig::master_dir, &RunConfig::master_dir,
     "UPDate and MASter both specify \"%s\"\n"},
    {&RunConfig::update_dir, &RunConfig::uploads_dir, &RunConfig::update_dir,
     "UPLoads and UPDate both specify \"%s\"\n"},
    {&RunConfig::update_dir, &RunConfig::mailfiles_dir, &RunConfig::update_dir,
     "UPDate and MAIlfiles both specify \"%s\"\n"},
    {&RunConfig::uploads_dir, &RunConfig::mailfiles_dir, &RunConfig::uploads_dir,
     "UPLoads and MAIlfiles both specify \"%s\"\n"},
};

// Fills in the master and output directories and reports the first conflict
// between the directories; false after it.
bool complete_directories(Env& env, RunConfig& cfg) {
  Console err(env.err());
  if (cfg.master_dir.empty()) {
    err.printf("No directory for master files specified -- using \"%s\"\n", shown_path(env, cfg.start_dir).c_str());
    cfg.master_dir = cfg.start_dir;
  }
  if (cfg.output_dir.empty()) {
    err.printf("No directory for output file specified -- using \"%s\"\n", shown_path(env, cfg.master_dir).c_str());
    cfg.output_dir = cfg.master_dir;
  }
  for (const DirectoryConflict& c : kConflicts) {
    const std::string& a = cfg.*c.first;
    if (!a.empty() && a == cfg.*c.second) {
      // The formats are the fixed texts of the table above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      err.printf(c.format, shown_path(env, (cfg.*c.shown)).c_str());
#pragma GCC diagnostic pop
      return false;
    }
  }
  return true;
}

// The first reason why no list can be made, reported; false after it.
bool check_what_to_make(Env& env, RunConfig& cfg, ControlEnd end) {
  Console err(env.err());
  if (cfg.make_kind == -1) {
    err.puts("No MAKE specified -- nothing to make\n");
  } else if (end == ControlEnd::kEof && cfg.master_input_file.empty()) {
    err.puts("No input file or data specified\n");
  } else if (end == ControlEnd::kData && !cfg.master_input_file.empty()) {
    err.puts("Master input file and DATA stream both specified\n");
  } else if (cfg.outfile_name.empty()) {
    err.puts("No output file specified\n");
  } else {
    return complete_directories(env, cfg);
  }
  return false;
}

// The parts of the own address that the MAKE number gives, where still 0.
void complete_own_address(RunConfig& cfg) {
  NetAddress& own = cfg.own_address;
  switch (cfg.make_kind) {
    case ENTRY_ZONE:
      if (own.zone == 0) own.zone = cfg.make_number;
      break;
    case ENTRY_REGION:
    case ENTRY_HOST:
      if (own.net == 0) own.net = cfg.make_number;
      break;
    case ENTRY_HUB:
    case ENTRY_NODE:
      if (own.node == 0) own.node = cfg.make_number;
      break;
    default:
      break;
  }
}

// What the message writer needs; false after reporting what is missing.
bool check_messages(RunConfig& cfg, Console err) {
  bool ok = true;
  // A submission through the outbound writes no message.
  const bool only_outbound = !cfg.outbound_dir.empty() && (cfg.message_flags & ~MSG_SEND_MASK) == 0;
  if (cfg.messages_dir.empty() && !only_outbound) {
    err.puts("No message directory specified for notification\n");
    ok = false;
  } else if (cfg.own_address.net == 0) {
    err.puts("No local \"From\" net address for notification messages.\n");
    ok = false;
  } else if (cfg.submit_address.net != 0 && cfg.submit_address.zone == 0) {
    cfg.submit_address.zone = cfg.own_address.zone;
  }
  constexpr int kAnyIntl = MSG_INTL | MSG_INTL << 4 | MSG_INTL << 8;
  if ((cfg.message_flags & kAnyIntl) != 0 && cfg.own_address.zone == 0) {
    err.puts("Forced \"INTL\" kluge requested, but your zone is unknown.\n");
    ok = false;
  }
  return ok;
}

}  // namespace

bool check_configuration(Env& env, RunConfig& cfg, ControlEnd end) {
  Console err(env.err());
  bool ok = check_what_to_make(env, cfg, end);

  if (cfg.make_kind == ENTRY_GLOBAL && cfg.kind_name(ENTRY_GLOBAL).empty())
    err.puts("WARNING -- No net NAME given for list header (use /N or NAME verb)\n");

  if (cfg.private_level > 0 && cfg.private_level < cfg.make_kind) {
    err.puts("PRIvate phone numbers referred to too high a level\n");
    ok = false;
  }

  complete_own_address(cfg);
  if (!check_hatching(cfg, err)) ok = false;

  if (!ok) return false;
  return cfg.message_flags == 0 || check_messages(cfg, err);
}

}  // namespace vx
