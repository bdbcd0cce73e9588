// HATCH and HATCHTO: the file echo areas the issue is hatched into and the
// file-echo hub that takes it.
#include <string>
#include <string_view>

#include "config/statement_context.h"
#include "config/statement_tables.h"
#include "core/keywords.h"
#include "core/run_config.h"
#include "core/run_context.h"
#include "msg/address.h"

namespace vx {

namespace {

// An area tag or a password goes into a TIC line as one word: printable
// characters without blanks only.
bool is_tic_word(std::string_view word) {
  if (word.empty()) return false;
  for (unsigned char c : word)
    if (c <= ' ' || c >= 0x7F) return false;
  return true;
}

}  // namespace

bool do_hatch(StatementLine& s) {
  RunConfig& cfg = s.cfg;
  const std::string what = upper_case(s.args[0]);
  std::string* area = what == "LIST" ? &cfg.hatch_list_area : what == "DIFF" ? &cfg.hatch_diff_area : nullptr;
  if (area == nullptr) {
    statement_error(s).printf("%s\n -- Bad HATCH parameter -- %s\n", s.line, s.args[0].c_str());
    return false;
  }
  if (!is_tic_word(s.args[1])) {
    statement_error(s).printf("%s\n -- Invalid area tag -- \"%s\"\n", s.line, s.args[1].c_str());
    return false;
  }
  *area = s.args[1];
  return true;
}

bool do_hatchto(StatementLine& s) {
  RunConfig& cfg = s.cfg;
  NetAddress hub;
  if (parse_net_address(s.args[0], hub) != 0) {
    statement_error(s).printf("%s\n -- Invalid network address -- \"%s\"\n", s.line, s.args[0].c_str());
    return false;
  }
  if (!is_tic_word(s.args[1])) {
    statement_error(s).printf("%s\n -- Invalid password -- \"%s\"\n", s.line, s.args[1].c_str());
    return false;
  }
  int flags = 0;
  if (s.args.size() > 2) {
    const std::string word = upper_case(s.args[2]);
    const int bits = word == "NORMAL" ? 0 : lookup_keyword(word, message_flag_keywords);
    // The flavour words of SUBMIT that choose a flow file: CRASH and HOLD.
    if (bits == -1 || (bits & MSG_SEND_MASK & ~((MSG_CRASH | MSG_HOLD) << 8)) != 0) {
      statement_error(s).printf("%s\n -- Bad HATCHTO flavour -- %s\n", s.line, s.args[2].c_str());
      return false;
    }
    flags = (bits & MSG_SEND_MASK) >> 8;
  }
  cfg.hatch_hub = hub;
  cfg.hatch_password = s.args[1];
  cfg.hatch_flags = flags;
  return true;
}

}  // namespace vx
