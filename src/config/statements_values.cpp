// Statements that set single values: ARC, ARCHIVER, BAUDRATE, CLEANUP, MERGE,
// MINPHONE, NAME, NAMES, NETADRESS, POINTS, PRIVATE, PROCESS, PUBLISH,
// UNPUBLISHED, FLAGS.
#include <cstring>
#include <string>

#include "core/run_config.h"
#include "config/statement_context.h"
#include "config/statement_tables.h"
#include "msg/address.h"
#include "nodelist/baud_rates.h"
#include "nodelist/entry_kind.h"
#include "core/keywords.h"
#include "core/run_context.h"
#include "platform/archive_format.h"
#include "platform/env.h"

namespace vx {

namespace {

constexpr std::size_t kNetNameLength = 15;

// Picks which of two error texts lookup_argument prints; the lookup itself is the same for both.
enum class Unknown { Argument, Day };

// Looks the upper-cased argument up; prints the message with the word when
// it is unknown. Returns the value, or -1.
int lookup_argument(StatementLine& s, const KeywordEntry* table, Unknown message) {
  std::string word = upper_case(s.args[0]);
  int value = lookup_keyword(word, table);
  // Only -1 means unknown. PRIVATE has -2 as a valid level (NONE), so neither this test nor the
  // callers' may become a check for a negative value.
  if (value != -1) return value;
  if (message == Unknown::Day)
    statement_error(s).printf("%s\n -- Invalid day of week \"%s\"\n", s.line, word.c_str());
  else
    statement_error(s).printf("%s\n -- Invalid argument \"%s\"\n", s.line, word.c_str());
  return -1;
}

}  // namespace

bool do_arc(StatementLine& s) {
  const std::string& arg = s.args[0];
  if (arg != "5" && arg != "6") {
    statement_error(s).printf("%s\n -- Bad ARC parameter -- %s\n", s.line, arg.c_str());
    return false;
  }
  std::string& sw = s.cfg.archive_switch;
  // Keeps the first letter and replaces whatever follows it, so a repeated statement does not pile
  // up digits: "A" with 5 gives "A5", and a later 6 gives "A6". An empty switch starts from 'A'
  // again.
  sw = std::string(1, sw.empty() ? 'A' : sw[0]) + arg;
  return true;
}

bool do_archiver(StatementLine& s) {
  const ArchiveFormat* format = format_by_name(s.env.archive_formats(), s.args[0]);
  if (format == nullptr) {
    statement_error(s).printf("%s\n -- Bad ARCHIVER parameter -- %s\n", s.line, s.args[0].c_str());
    return false;
  }
  s.cfg.archive_format = format->letter();
  return true;
}

// Compares whole words, without the abbreviations that lookup_keyword accepts: "low" is refused,
// "lower" is taken.
bool do_names(StatementLine& s) {
  const std::string word = upper_case(s.args[0]);
  if (word != "LOWER" && word != "UPPER") {
    statement_error(s).printf("%s\n -- Bad NAMES parameter -- %s\n", s.line, s.args[0].c_str());
    return false;
  }
  s.cfg.lower_case_names = word == "LOWER";
  // The setting is held in the configuration and in the environment; both are set here so that
  // they agree.
  s.env.set_lower_case_names(s.cfg.lower_case_names);
  return true;
}

bool do_baudrate(StatementLine& s) {
  const std::string& arg = s.args[0];
  // The rate list must fit its text; a longer one is refused before it is copied.
  if (arg.size() >= kBaudRateTextSize || !set_baud_rates(s.cfg, arg)) {
    statement_error(s).printf("%s\n -- Bad baud rate table -- \"%s\"\n", s.line, arg.c_str());
    return false;
  }
  return true;
}

bool do_cleanup(StatementLine& s) {
  s.cfg.cleanup = true;
  return true;
}

bool do_merge(StatementLine& s) {
  // MERGE may stand without an argument and then takes this default name. The other handlers here
  // that read args[0] do so unchecked and rely on the caller to have made sure of it.
  s.cfg.merge_list = s.args.empty() ? std::string("NODELIST") : s.args[0];
  return true;
}

bool do_minphone(StatementLine& s) {
  const std::string& arg = s.args[0];
  // The length is tested first, so arg[0] is a real character and "10" is refused rather than read
  // as 1.
  if (arg.size() != 1 || arg[0] < '1' || arg[0] > '9') {
    statement_error(s).printf("MINPHONE argument \"%s\" not in range 1 to 9\n", arg.c_str());
    return false;
  }
  s.cfg.min_phone_parts = arg[0] - '0';
  return true;
}

bool do_name(StatementLine& s) {
  // A longer name is cut to its first 15 characters without a message; a shorter one is kept
  // whole.
  s.cfg.net_name = s.args[0].substr(0, kNetNameLength);
  return true;
}

bool do_netadress(StatementLine& s) {
  if (parse_net_address(s.args[0], s.cfg.own_address) != 0) {
    statement_error(s).printf("%s\n -- Invalid network address -- \"%s\"\n", s.line, s.args[0].c_str());
    return false;
  }
  return true;
}

bool do_points(StatementLine& s) {
  int value = lookup_argument(s, point_policy_keywords, Unknown::Argument);
  if (value == -1) return false;
  s.cfg.points_policy = static_cast<PointsPolicy>(value);
  return true;
}

bool do_private(StatementLine& s) {
  int value = lookup_argument(s, private_level_keywords, Unknown::Argument);
  if (value == -1) return false;
  s.cfg.private_level = value;
  // Private entries referred to a higher level are written without keyword.
  if (value > 0) s.cfg.kind_names[ENTRY_PVT].clear();
  return true;
}

bool do_process(StatementLine& s) {
  int day = lookup_argument(s, week_day_keywords, Unknown::Day);
  if (day == -1) return false;
  Env& env = s.env;
  s.cfg.process_day = day;
  // With PROCESS FRIDAY (5) on a Thursday (4), a Normal run turns to Checking and makes no list,
  // while a Forced one becomes ForcedOnAnotherDay and still makes it. When the day matches, the
  // mode stays as it was.
  if (day != env.local_time(env.now()).wday) s.cfg.process_mode = on_another_day(s.cfg.process_mode);
  return true;
}

bool do_publish(StatementLine& s) {
  int day = lookup_argument(s, week_day_keywords, Unknown::Day);
  if (day == -1) return false;
  // The cast relies on the keyword table numbering the days as WeekDay does, from Sunday as 0.
  s.cfg.publish_day = static_cast<WeekDay>(day);
  return true;
}

bool do_unpublished(StatementLine& s) {
  int value = lookup_argument(s, unpublished_keywords, Unknown::Argument);
  if (value == -1) return false;
  // Value 1 switches the setting on; any other known keyword switches it off, so a later statement
  // can undo an earlier one.
  s.cfg.unpublished_any = value == 1;
  return true;
}

bool do_flags(StatementLine& s) {
  int value = lookup_argument(s, flags_policy_keywords, Unknown::Argument);
  if (value == -1) return false;
  s.cfg.check_flags = value == 1;
  return true;
}

}  // namespace vx
