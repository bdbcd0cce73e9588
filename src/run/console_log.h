// The log file of a run (LOGFILE statement): every line the run prints on
// standard output and standard error is appended to it as well, with the
// local time in front ("YYYY-MM-DD HH:MM:SS "), and at the end a line with
// the exit status. The console itself is unchanged.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/env_wrapper.h"
#include "platform/stream.h"

namespace vx {

class ConsoleLog {
 public:
  explicit ConsoleLog(Env& clock) : clock_(clock) {}

  // A piece of console output of one stream (0 standard output, 1 standard
  // error). Lines are logged once they are complete.
  void add(int stream, const char* data, std::size_t len);

  // Once the control file has been read: with a log file, the lines kept so
  // far (the banner, statement errors) are written to it and the rest follow
  // as they come; without one, nothing is kept any longer.
  void settle(std::unique_ptr<Stream> file);

  // The unfinished lines, then "Exit status N"; the log is closed. False
  // when some line could not be written to it (or it not closed), with the
  // reason in failure().
  bool finish(int status);
  const std::string& failure() const { return failure_; }

 private:
  void add_line(std::string_view line);
  void write_out(const std::string& text);

  Env& clock_;
  std::string partial_[2];
  std::string kept_;  // finished lines while it is not known whether there is a log
  bool settled_ = false;
  std::unique_ptr<Stream> file_;
  std::string failure_;  // why the log is not whole; empty while it is
};

// An Env whose console streams also feed a ConsoleLog.
class LoggingEnv final : public EnvWrapper {
 public:
  LoggingEnv(Env& target, ConsoleLog& log)
      : EnvWrapper(target), out_(target.out(), log, 0), err_(target.err(), log, 1) {}
  Stream& out() override { return out_; }
  Stream& err() override { return err_; }

 private:
  // Hands every call on to the console stream; what is written also goes to the log.
  class Tee final : public Stream {
   public:
    Tee(Stream& target, ConsoleLog& log, int which) : target_(target), log_(log), which_(which) {}
    int getc() override { return target_.getc(); }
    bool do_write(const char* data, std::size_t len) override {
      const bool ok = target_.write(data, len);
      log_.add(which_, data, len);
      return ok;
    }
    long long tell() override { return target_.tell(); }
    bool do_seek(long long pos) override { return target_.seek(pos); }
    bool do_truncate(long long pos) override { return target_.truncate(pos); }
    bool do_flush() override { return target_.flush(); }
    bool do_close() override { return target_.close(); }
    bool is_open() const override { return target_.is_open(); }
    bool error() const override { return target_.error(); }

   private:
    Stream& target_;
    ConsoleLog& log_;
    int which_;
  };

  Tee out_;
  Tee err_;
};

}  // namespace vx
