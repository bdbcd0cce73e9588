// A run with captured console, a directory tree and a control file fed from memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "config/control_file.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "msg/messages.h"
#include "support/temp_dir.h"
#include "run/run_abort.h"

namespace vx::test {

class ControlFileTest : public ::testing::Test {
 protected:
  ControlFileTest() : env_(make_posix_env(&out_, &err_)), run_(*env_) {
    dir_.mkdir("master");
    dir_.mkdir("out");
    dir_.mkdir("msgs");
    dir_.mkdir("in");
    dir_.mkdir("mail");
    dir_.mkdir("upd");
    run_.cfg.start_dir = dir_.program();
  }

  std::string master() const { return dir_.program("master"); }
  std::string output() const { return dir_.program("out"); }
  std::string messages() const { return dir_.program("msgs"); }

  // Statements that make a usable configuration by themselves.
  std::string base() const {
    return "MAKE NETWORK 100 NET100.TXT\nOUTFILE NODELIST\nMASTER " + master() + "\nOUTPATH " +
           output() + "\n";
  }
  // The same, ready for messages from 2:100/0.
  std::string message_base() const {
    return base() + "NETADRESS 2:100/0\nMESSAGES " + messages() + "\n";
  }

  // Reads the control file and prepares the message writer as a run does;
  // where the statements ended, or nothing when the run was ended (then
  // fatal_ holds what ended it).
  std::optional<ControlEnd> read(const std::string& text) {
    control_ = std::make_unique<MemoryStream>(StreamMode::Text, text);
    reader_ = std::make_unique<ControlReader>(*control_);
    Result<ControlEnd> end = read_control_file(statements(), *reader_);
    if (!end.ok()) {
      fatal_ = FatalAbort{exit_code(exit_status_of(end.status())), end.status().message()};
      return std::nullopt;
    }
    if (run_.cfg.message_flags != 0) {
      if (const Status s = init_messages(run_.env, run_.cfg, run_.messages); !s.ok()) {
        fatal_ = FatalAbort{exit_code(exit_status_of(s)), s.message()};
        return std::nullopt;
      }
    }
    return end.value();
  }

  // Reads a control file that must be refused; returns what stderr shows.
  std::string refused(const std::string& text) {
    EXPECT_FALSE(read(text).has_value()) << err_.data();
    EXPECT_EQ(fatal_.code, 255);
    EXPECT_EQ(fatal_.message, "Errors in configuration file");
    return err_.data();
  }

  // Reads a control file that must be accepted without any message.
  void accepted(const std::string& text, ControlEnd result = ControlEnd::kEof) {
    EXPECT_EQ(read(text), result) << err_.data() << fatal_.message;
    EXPECT_EQ(err_.data(), "");
  }

  std::string err() const { return err_.data(); }
  // What the statements act on: the fixture's run.
  StatementContext statements() { return {run_.env, run_.cfg, run_.st}; }
  RunConfig& cfg() { return run_.cfg; }

  MemoryStream out_{StreamMode::Binary};
  MemoryStream err_{StreamMode::Binary};
  std::unique_ptr<Env> env_;
  vx::Run run_;
  TempDir dir_;
  std::unique_ptr<MemoryStream> control_;
  std::unique_ptr<ControlReader> reader_;
  FatalAbort fatal_{0, ""};
};

}  // namespace vx::test
