// A run over a temporary directory tree with the four intake directories,
// the bad-file and the message directory, a fixed clock and captured console.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "msg/messages.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "run/list_frame.h"
#include "run/run_context.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx::test {

// A list as the list frame writes it: header with the CRC of the lines, the
// lines with CR LF, the end-of-file byte.
inline std::string make_list(const std::string& day, const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& l : lines) body += l + "\r\n";
  std::uint16_t crc = crc16_bytes(body.data(), body.size(), 0);
  crc = crc16_step(0, crc16_step(0, crc));
  char header[128];
  std::snprintf(header, sizeof header, ";A Host Nodelist for Friday, March 17, 2000 -- Day number %s : %05u\r\n",
                day.c_str(), static_cast<unsigned>(crc));
  return header + body + "\x1A";
}

// The lines as a difference file holds them: each with CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

class IntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"UPLOADS", "MAILFILES", "UPDATE", "MASTER", "BAD", "MSGS"}) dir.mkdir(d);
    start();
  }

  // (Re)makes the environment and the run; the environment reads VORLIX_ARC
  // when it is made.
  void start() {
    run.reset();
    env = make_posix_env(&out, &err);
    run = std::make_unique<vx::Run>(*env);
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
    init_messages(*run);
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

  TempDir dir;
  ScopedEnvVar now_{"VORLIX_NOW", "953251200"};  // Friday 17 March 2000, 00:00 UTC
  ScopedEnvVar tz_{"TZ", "UTC"};
  ScopedEnvVar arc_{"VORLIX_ARC", std::nullopt};
  MemoryStream out;
  MemoryStream err;
  std::unique_ptr<Env> env;
  std::unique_ptr<vx::Run> run;
};

}  // namespace vx::test
