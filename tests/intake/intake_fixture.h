// A run over a temporary directory tree with the four intake directories,
// the bad-file and the message directory, and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "intake/receive.h"
#include "msg/messages.h"
#include "core/crc16.h"
#include "run/run_abort.h"
#include "support/run_fixture.h"

namespace vx::test {

// A list as the list frame writes it, dated Friday 17 March 2000.
inline std::string make_list(const std::string& day, const std::vector<std::string>& lines) {
  return list_with_crc("Friday, March 17, 2000", day, lines);
}

// A short list of net 123 and the one that follows it: node 2 goes, node 3
// comes.
inline const std::vector<std::string> kOldLines = {"Host,123,Net,Town,Op,1-2-3,300,", ",1,One,Town,Op,1-2-4,300,",
                                                   ",2,Two,Town,Op,1-2-5,300,"};
inline const std::vector<std::string> kNewLines = {"Host,123,Net,Town,Op,1-2-3,300,", ",1,One,Town,Op,1-2-4,300,",
                                                   ",3,Three,Town,Op,1-2-6,300,"};

inline std::string first_line(const std::string& list) { return list.substr(0, list.find("\r\n")); }

// The difference file of kNewLines (under new_list's header) against the
// given list of kOldLines.
inline std::string diff_against(const std::string& old_list, const std::string& new_list) {
  return crlf_lines({first_line(old_list), "D1", "A1", first_line(new_list), "C2", "D1", "A1", kNewLines[2]});
}

class IntakeTest : public RunTest {
 protected:
  void SetUp() override {
    for (const char* d : {"UPLOADS", "MAILFILES", "UPDATE", "MASTER", "BAD", "MSGS"}) dir.mkdir(d);
    start();
  }

  // (Re)makes the environment (the host's unless another is given) and the
  // run; the host environment reads VORLIX_ARC when it is made.
  void start(std::unique_ptr<Env> given = nullptr) {
    RunTest::start(std::move(given));
    RunConfig& cfg = run->cfg;
    cfg.uploads_dir = dir.program("UPLOADS");
    cfg.mailfiles_dir = dir.program("MAILFILES");
    cfg.update_dir = dir.program("UPDATE");
    cfg.master_dir = dir.program("MASTER");
    cfg.badfiles_dir = dir.program("BAD");
    cfg.make_kind = 3;
    cfg.make_number = 123;
    cfg.own_address = {1, 123, 0};
    run->st.day_numbers = {"077", "070", "063", "056"};
  }

  // Notifications on: receipts and error reports, to 1:123/500.
  void enable_messages(int flags = 0x11) {
    run->cfg.messages_dir = dir.program("MSGS");
    run->cfg.message_flags = flags;
    ASSERT_TRUE(init_messages(run->env, run->cfg, run->messages).ok());
    run->st.notify_flags = flags & 0xFF;
    run->st.notify_address = {1, 123, 500};
  }
  // The body of a message file (after its 190-byte header).
  std::string message_body(unsigned number) const {
    std::string m = dir.read("MSGS/" + std::to_string(number) + ".MSG");
    return m.size() > kMessageHeaderSize ? m.substr(kMessageHeaderSize) : std::string();
  }
  std::string message_subject(unsigned number) const {
    std::string m = dir.read("MSGS/" + std::to_string(number) + ".MSG");
    return std::string(m.c_str() + 72);
  }
  bool message_exists(unsigned number) const {
    return dir.exists("MSGS/" + std::to_string(number) + ".MSG");
  }

  // The searches as the run takes them: a failure ends the run (FatalAbort,
  // as at the top), and the severity of the uploads set aside on the way is
  // kept in set_aside.
  Found find_in(std::unique_ptr<Stream>& input, const std::string& where, std::string& found,
                const std::string& base, const std::string& ext, bool kept, bool settle = true) {
    const DirectorySearch search =
        or_abort(find_in_directory(*run, input, where, found, base, ext, kept, settle));
    set_aside = search.set_aside;
    return search.found;
  }
  int search_for(std::unique_ptr<Stream>& input, const std::string& table_name, std::string& found, int stage,
                 bool received_only) {
    const SubmissionSearch search = or_abort(find_submission(*run, input, table_name, found, stage, received_only));
    set_aside = search.set_aside;
    return search.source;
  }
  Severity set_aside = Severity::kNone;  // of the last search

  ScopedEnvVar now_{"VORLIX_NOW", "953251200"};  // Friday 17 March 2000, 00:00 UTC
  ScopedEnvVar arc_{"VORLIX_ARC", std::nullopt};
};

}  // namespace vx::test
