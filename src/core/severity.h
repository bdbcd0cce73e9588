// How bad a fault is, and so what it did to the file it was found in.
#pragma once

namespace vx {

// A fault's severity, and a file's: the worst of its faults'. The order is
// real: a worse severity compares greater (see worse).
enum class Severity : int {
  kNone = 0,      // a file without fault; a fault that only warns
  kRefused = 1,   // the entry is refused (its line dropped); a file with such entries
  kRejected = 2,  // the whole file is rejected
};

// The worse of two severities.
constexpr Severity worse(Severity a, Severity b) { return a < b ? b : a; }

}  // namespace vx
