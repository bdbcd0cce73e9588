// How a run ends: its exit status, and the failures that end it, made
// below the top as values (fault) and told back to their exit status there.
#pragma once

#include <cstdarg>
#include <string>

#include "core/severity.h"
#include "platform/status.h"

namespace vx {

// How a run ends, as its exit status says. A run that makes no list (a
// checking run, or not the PROCESS day) ends with 3, 4 or 5 in place of 0,
// 1 or 2 (see run_exit_code).
enum class ExitStatus : int {
  kClean = 0,            // list made, every file clean
  kEntriesRefused = 1,   // list made, some entries refused
  kFileRejected = 2,     // list made, a submitted file rejected whole
  kArchiverFailed = 253,  // the archiver failed, or memory ran out
  kFileFault = 254,      // a file could not be opened, created, written, renamed or removed
  kUsage = 255,          // a wrong switch, errors in the control file, own data or submission table
};

constexpr int exit_code(ExitStatus status) { return static_cast<int>(status); }

// The exit status of a run that went to its end: the worst severity of the
// files it took in, moved past 0..2 when it made no list.
constexpr int run_exit_code(Severity worst, bool made_list) {
  constexpr int kWithoutList = 3;
  return static_cast<int>(worst) + (made_list ? 0 : kWithoutList);
}

// The exit status once a record of the run (its log, its report) could not
// be written: such a run does not end as a clean one, but a status that
// already says the run failed stands.
constexpr int with_record_failed(int status) {
  return status < exit_code(ExitStatus::kArchiverFailed) ? exit_code(ExitStatus::kFileFault) : status;
}

// A failure that ends the run with status: a Status whose code tells the
// exit status back (exit_status_of); the message is formatted as printf does.
// Below the run's top a step returns it; the top ends the run with it.
Status fault(ExitStatus status, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The same with the arguments of a variadic caller.
Status fault_of_list(ExitStatus status, const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));

// The exit status a failure ends the run with: the control file's and the
// tables' errors with kUsage, the archiver's and memory's with
// kArchiverFailed, every other failure (a file) with kFileFault.
inline ExitStatus exit_status_of(const Status& failure) {
  switch (failure.code()) {
    case Status::Code::kInvalid:
      return ExitStatus::kUsage;
    case Status::Code::kToolFailed:
    case Status::Code::kOutOfMemory:
      return ExitStatus::kArchiverFailed;
    default:
      return ExitStatus::kFileFault;
  }
}


}  // namespace vx
