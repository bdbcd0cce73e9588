// NOTIFY, SEND and SUBMIT: which messages are written, with which attributes.
#include <string>

#include "core/run_config.h"
#include "config/statement_context.h"
#include "config/statement_tables.h"
#include "msg/address.h"
#include "core/keywords.h"
#include "core/run_context.h"

namespace vx {

namespace {

// MSG_ON in the receipt, error and send groups.
constexpr int kAllGroupsOn = 0x111;

}  // namespace

bool do_message_statement(StatementLine& s) {
  RunConfig& cfg = s.cfg;
  bool ok = true;

  // The flag words set their bit in every group; the statement keeps its own.
  int f = kAllGroupsOn;
  std::string bad_flag;
  for (std::size_t i = 1; i < s.args.size(); ++i) {
    std::string word = upper_case(s.args[i]);
    int bits = lookup_keyword(word, message_flag_keywords);
    if (bits == -1) {
      bad_flag = word;
      ok = false;
    } else {
      f |= bits;
    }
  }

  if (s.number == STMT_SEND) {
    f &= MSG_SEND_MASK;
    if (parse_net_address(s.args[0], cfg.submit_address) != 0) {
      statement_error(s).printf("%s\n -- Invalid network address -- \"%s\"\n", s.line, s.args[0].c_str());
      return false;
    }
  } else {
    std::string kind = upper_case(s.args[0]);
    switch (lookup_keyword(kind, notify_kind_keywords)) {
      case MSG_ERRORS_MASK:
        f &= MSG_ERRORS_MASK;
        break;
      case MSG_RECEIPT_MASK:
        // Receipts bring error notifications along unless those were set apart.
        f &= (cfg.message_flags & MSG_ERRORS_MASK) != 0 ? MSG_RECEIPT_MASK
                                                         : MSG_RECEIPT_MASK | MSG_ERRORS_MASK;
        break;
      case MSG_RECEIPT_MASK | MSG_ERRORS_MASK:
        f &= MSG_RECEIPT_MASK | MSG_ERRORS_MASK;
        break;
      case MSG_SELF:
        f = MSG_SELF;
        break;
      default:
        statement_error(s).printf("%s\n -- Bad SEND parameter -- \"%s\"\n", s.line, kind.c_str());
        ok = false;
        break;
    }
  }

  cfg.message_flags |= f;
  if (!bad_flag.empty())
    statement_error(s).printf("%s\n -- Bad message flag -- \"%s\"\n", s.line, bad_flag.c_str());
  return ok;
}

}  // namespace vx
