// THRESHOLD: the archive and the difference-file size thresholds.
#include <cctype>
#include <cstdint>

#include "core/run_config.h"
#include "config/statement_context.h"
#include "core/run_context.h"

namespace vx {

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* skip_space(const char* p) {
  while (*p != '\0' && is_space(*p)) ++p;
  return p;
}

// A decimal number with an optional sign, as a formatted "%ld" reads it.
// A number beyond the 32-bit range (below -2^31 or above 2^32 - 1) is not
// read at all. On success p moves past the number.
bool scan_long(const char*& p, std::int64_t& value) {
  const char* q = skip_space(p);
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  constexpr std::int64_t kLimit = 0xFFFFFFFFLL;
  std::int64_t v = 0;
  bool too_big = false;
  for (; *q >= '0' && *q <= '9'; ++q) {
    if (!too_big) v = v * 10 + (*q - '0');
    if (v > kLimit) too_big = true;
  }
  if (too_big || (negative && v > 0x80000000LL)) return false;
  value = negative ? -v : v;
  p = q;
  return true;
}

struct ThresholdScan {
  int items = 0;  // as a formatted read of "%s %ld %ld%1s" counts them
  std::int64_t first = 0;
  std::int64_t second = 0;
};

ThresholdScan scan_threshold_line(const char* line) {
  ThresholdScan scan;
  const char* p = skip_space(line);
  if (*p == '\0') return scan;
  while (*p != '\0' && !is_space(*p)) ++p;
  scan.items = 1;
  if (!scan_long(p, scan.first)) return scan;
  scan.items = 2;
  if (!scan_long(p, scan.second)) return scan;
  scan.items = 3;
  if (*skip_space(p) != '\0') scan.items = 4;
  return scan;
}

}  // namespace

bool do_threshold(StatementLine& s) {
  RunConfig& cfg = s.cfg;
  bool ok = true;
  int words = 1 + static_cast<int>(s.args.size());
  ThresholdScan scan = scan_threshold_line(s.line);
  if (scan.items >= 2) cfg.archive_threshold = static_cast<std::uint32_t>(scan.first);
  if (scan.items >= 3) cfg.diff_threshold = static_cast<std::uint32_t>(scan.second);
  if (scan.items != words) {
    statement_error(s).printf("%s\n -- Invalid threshold number(s)\n", s.line);
    ok = false;
  }
  if (words == 2) {
    cfg.diff_threshold = static_cast<std::uint32_t>(cfg.archive_threshold * 5u) / 3u;
  } else if (cfg.archive_threshold > cfg.diff_threshold) {
    statement_error(s).printf("%s\n -- Archive threshold must not be greater than Diff threshold\n",
                       s.line);
    ok = false;
  }
  return ok;
}

}  // namespace vx
