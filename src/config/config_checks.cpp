/*
 * Judges whether the settings in the run's configuration fit together, and fills in those that can
 * be derived from others. check_configuration leads: it tests what to make and the directories,
 * then completes the own address, and looks at hatching and messages last. The helpers share and
 * change the one RunConfig in place, so their order matters. Each failure is printed and turns the
 * result into -1, but checking goes on up to the message part, so one run can show several errors.
 */
#include "config/config_checks.h"
#include "fileutil/shown_path.h"

#include <string>

#include "core/run_config.h"
#include "config/hatch_checks.h"
#include "msg/messages.h"
#include "nodelist/entry_kind.h"
#include "core/run_context.h"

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

// The first matching row wins. If uploads, master and update all name one directory, only the
// UPLoads and MASter message appears. The output directory is in no row, so it may equal the
// master directory, its own default.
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
// between the directories; 0 or -1.
int complete_directories(Run& run) {
  RunConfig& cfg = run.cfg;
  Console err = run.err();
  // Must come before the output default, which copies master_dir: with both empty, both become
  // start_dir. The filled-in master also takes part in the conflict test below.
  if (cfg.master_dir.empty()) {
    err.printf("No directory for master files specified -- using \"%s\"\n", shown_path(run.env, cfg.start_dir).c_str());
    cfg.master_dir = cfg.start_dir;
  }
  if (cfg.output_dir.empty()) {
    err.printf("No directory for output file specified -- using \"%s\"\n", shown_path(run.env, cfg.master_dir).c_str());
    cfg.output_dir = cfg.master_dir;
  }
  for (const DirectoryConflict& c : kConflicts) {
    const std::string& a = cfg.*c.first;
    // Two unset directories are equal too, but are no conflict. The comparison is of the exact
    // text.
    if (!a.empty() && a == cfg.*c.second) {
      // The formats are the fixed texts of the table above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      err.printf(c.format, shown_path(run.env, (cfg.*c.shown)).c_str());
#pragma GCC diagnostic pop
      return -1;
    }
  }
  return 0;
}

// The first reason why no list can be made, reported; 0 or -1.
int check_what_to_make(Run& run, int r) {
  RunConfig& cfg = run.cfg;
  Console err = run.err();
  // The directories are completed only when none of these reasons holds, so after a failure
  // master_dir may still be empty.
  if (cfg.make_kind == -1) {
    err.puts("No MAKE specified -- nothing to make\n");
  } else if (r == CONTROL_END_EOF && cfg.master_input_file.empty()) {
    err.puts("No input file or data specified\n");
  } else if (r == CONTROL_END_DATA && !cfg.master_input_file.empty()) {
    err.puts("Master input file and DATA stream both specified\n");
  } else if (cfg.outfile_name.empty()) {
    err.puts("No output file specified\n");
  } else {
    return complete_directories(run);
  }
  return -1;
}

// The parts of the own address that the MAKE number gives, where still 0.
void complete_own_address(RunConfig& cfg) {
  NetAddress& own = cfg.own_address;
  // With MAKE for host 120, an own net of 0 becomes 120, while a net already set stays.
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

// What the message writer needs; 0 or -1.
int check_messages(Run& run) {
  RunConfig& cfg = run.cfg;
  Console err = run.err();
  int r = 0;
  // A submission through the outbound writes no message.
  const bool only_outbound = !cfg.outbound_dir.empty() && (cfg.message_flags & ~MSG_SEND_MASK) == 0;
  if (cfg.messages_dir.empty() && !only_outbound) {
    err.puts("No message directory specified for notification\n");
    r = -1;
  } else if (cfg.own_address.net == 0) {
    err.puts("No local \"From\" net address for notification messages.\n");
    r = -1;
  } else if (cfg.submit_address.net != 0 && cfg.submit_address.zone == 0) {
    // With own zone 2, a submission address 0:120/5 becomes 2:120/5.
    cfg.submit_address.zone = cfg.own_address.zone;
  }
  // The same flag is looked for at three places, 4 bits apart; one hit is enough to need a zone.
  constexpr int kAnyIntl = MSG_INTL | MSG_INTL << 4 | MSG_INTL << 8;
  if ((cfg.message_flags & kAnyIntl) != 0 && cfg.own_address.zone == 0) {
    err.puts("Forced \"INTL\" kluge requested, but your zone is unknown.\n");
    r = -1;
  }
  return r;
}

}  // namespace

int check_configuration(Run& run, int r) {
  if (r == -1) return -1;
  RunConfig& cfg = run.cfg;

  if (check_what_to_make(run, r) != 0) r = -1;

  if (cfg.make_kind == ENTRY_GLOBAL && cfg.kind_name(ENTRY_GLOBAL).empty())
    run.err().puts("WARNING -- No net NAME given for list header (use /N or NAME verb)\n");

  // A level equal to the one being made passes; 0 or less skips the test.
  if (cfg.private_level > 0 && cfg.private_level < cfg.make_kind) {
    run.err().puts("PRIvate phone numbers referred to too high a level\n");
    r = -1;
  }

  // Needed before check_messages, which refuses an own net of 0 that MAKE could have supplied.
  complete_own_address(cfg);
  if (check_hatching(run) != 0) r = -1;

  if (r == -1) return -1;
  // Without message flags, neither a message directory nor an own net is demanded.
  if (cfg.message_flags == 0) return r;
  if (check_messages(run) != 0) return -1;
  if (Status s = init_messages(run.env, run.cfg, run.messages); !s.ok()) fatal_abort(exit_status_of(s), 1, "%s", s.message().c_str());
  return r;
}

}  // namespace vx
