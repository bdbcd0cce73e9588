#include "intake/apply_diff.h"
#include "fileutil/shown_path.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "fileutil/staged_file.h"
#include "intake/receive.h"
#include "core/text_numbers.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/fatal.h"
#include "core/crc16.h"
#include "core/run_context.h"

namespace vx {

namespace {

// What reading one line gave.
enum class LineRead { kLine, kEnd, kTooLong };

// Reads one whole line into line; a line longer than kDiffLineLimit is
// kTooLong.
LineRead read_line(Stream& in, std::string& line) {
  if (!get_line(in, line, kDiffLineLimit)) return LineRead::kEnd;
  return line.size() > kDiffLineLimit ? LineRead::kTooLong : LineRead::kLine;
}

DiffStep fail_with(DifferenceApplier& a, DiffFault::Kind kind, long line = 0) {
  a.fault = DiffFault{};
  a.fault.kind = kind;
  a.fault.line = line;
  return DiffStep::kFault;
}

LineRead read_diff_line(DifferenceApplier& a, Stream& diff, std::string& line) {
  const LineRead got = read_line(diff, line);
  if (got != LineRead::kEnd) ++a.diff_lines;
  return got;
}

DiffStep drop_lines(DifferenceApplier& a, bool first, Stream& base) {
  for (int i = 0; i < a.count; ++i) {
    if (read_line(base, a.line) != LineRead::kLine) return fail_with(a, DiffFault::BASE_ENDED);
    if (first && a.reference_pending) {
      a.reference_pending = false;
      if (a.line != a.reference) return fail_with(a, DiffFault::NO_REFERENCE);
    }
  }
  a.count = 0;
  return DiffStep::kLine;
}

DiffStep next_line(DifferenceApplier& a, bool first, Stream& base, Stream& diff) {
  if (first) {
    a.count = 0;
    a.reference_pending = true;
    a.diff_lines = 0;
    if (read_diff_line(a, diff, a.reference) != LineRead::kLine) return fail_with(a, DiffFault::EMPTY);
  }
  while (a.count == 0) {
    const LineRead got = read_diff_line(a, diff, a.line);
    if (got == LineRead::kEnd) return DiffStep::kEnd;
    a.command_line = a.diff_lines;
    if (got == LineRead::kTooLong || a.line.empty()) return fail_with(a, DiffFault::BAD_COMMAND, a.command_line);
    int value = 0;
    parse_number(a.line.c_str() + 1, value);
    // A count below 0 is no command the writer makes; refusing it keeps the
    // line loops below from running on to the end of either file.
    if (value < 0) return fail_with(a, DiffFault::BAD_COMMAND, a.command_line);
    a.count = value;
    switch (a.line[0]) {
      case 'A': a.add_mode = true; break;
      case 'C': a.add_mode = false; break;
      case 'D':
        if (drop_lines(a, first, base) != DiffStep::kLine) return DiffStep::kFault;
        break;
      default: return fail_with(a, DiffFault::BAD_COMMAND, a.command_line);
    }
  }
  if (a.add_mode) {
    if (read_diff_line(a, diff, a.line) != LineRead::kLine) return fail_with(a, DiffFault::DIFF_ENDED, a.command_line);
  } else if (read_line(base, a.line) != LineRead::kLine) {
    return fail_with(a, DiffFault::BASE_ENDED);
  }
  --a.count;
  return DiffStep::kLine;
}

// The CRC stated at the end of a header line: the digits after its last
// blank, 0 to 65535. False when the header states none.
bool stated_crc(const char* header, std::uint16_t& crc) {
  const char* blank = std::strrchr(header, ' ');
  if (blank == nullptr) return false;
  const char* digits = blank + 1;
  std::size_t n = std::strlen(digits);
  if (n == 0 || n > 5 || std::strspn(digits, "0123456789") != n) return false;
  int value = 0;
  parse_number(digits, value);
  if (value < 0 || value > 0xFFFF) return false;
  crc = static_cast<std::uint16_t>(value);
  return true;
}

// A line of the new file: it loses its trailing white space and ends in
// CR LF.
void finish_line(const std::string& line, std::string& out) {
  out.assign(line);
  out.resize(std::strlen(trim_trailing(out.data())));
  out += "\r\n";
}

}  // namespace

DiffStep next_difference_line(DifferenceApplier& a, bool first, Stream& base, Stream& diff) {
  const DiffStep r = next_line(a, first, base, diff);
  if (first) a.reference_pending = false;
  return r;
}

std::string diff_fault_text(const DiffFault& fault, const std::string& base_name) {
  const std::string line = std::to_string(fault.line);
  switch (fault.kind) {
    case DiffFault::NONE: break;
    case DiffFault::EMPTY: return "It is empty: it has no first line to match an issue's";
    case DiffFault::NO_REFERENCE: return base_name + " does not begin with its first line";
    case DiffFault::BAD_COMMAND: return "Line " + line + " is not a command A, C or D with a count";
    case DiffFault::DIFF_ENDED: return "It ends within the lines of the command on line " + line;
    case DiffFault::BASE_ENDED: return base_name + " ended before its commands did";
    case DiffFault::NO_HEADER_CRC:
      return "Applied to " + base_name + ", it rebuilds a file whose first line states no CRC to check";
    case DiffFault::CRC_MISMATCH: {
      // Five digits, as a header line states them.
      char crcs[32];
      std::snprintf(crcs, sizeof crcs, "%05u, but its CRC is %05u", fault.stated_crc, fault.computed_crc);
      return "Applied to " + base_name + ", it rebuilds a file whose first line states CRC " + crcs;
    }
  }
  return {};
}

Result<bool> apply_difference_into(Env& env, std::unique_ptr<Stream> base, const std::string& diff_path,
                                   StagedFile& result, DiffFault* fault) {
  DiffFault none;
  if (fault == nullptr) fault = &none;
  *fault = DiffFault{};
  if (!base) return false;
  Status opened;
  std::unique_ptr<Stream> diff = env.open(diff_path, Access::Read, StreamMode::Text, opened);
  if (!diff) return vx::fault(ExitStatus::kFileFault, "Unable to open %s for input", shown_path(env, diff_path).c_str());
  if (const Status made = result.open(StreamMode::Binary); !made)
    return vx::fault(ExitStatus::kFileFault, "Unable to create %s -- %s", shown_path(env, result.final_path()).c_str(),
                     made.message().c_str());
  Stream* out = result.get();

  auto applier = std::make_unique<DifferenceApplier>();
  DifferenceApplier& a = *applier;
  bool verified = false;
  DiffStep step = next_difference_line(a, true, *base, *diff);
  if (step == DiffStep::kLine) {
    std::string text;
    finish_line(a.line, text);
    text.resize(text.size() - 2);
    std::uint16_t stated = 0;
    bool has_crc = stated_crc(text.c_str(), stated);
    text += "\r\n";
    out->emit(text);

    std::uint16_t crc = 0;
    while ((step = next_difference_line(a, false, *base, *diff)) == DiffStep::kLine) {
      finish_line(a.line, text);
      crc = crc16_text(text.c_str(), crc);
      out->emit(text);
    }
    out->emit("\x1A");
    // The register holds the lines mod the polynomial: the CRC a header
    // states is that with two zero bytes stepped through.
    const std::uint16_t computed = crc16_step(0, crc16_step(0, crc));
    crc = crc16_step(static_cast<unsigned char>(stated >> 8), crc);
    crc = crc16_step(static_cast<unsigned char>(stated & 0xFF), crc);
    // A command that failed midway leaves a file cut short, whatever its CRC.
    verified = step == DiffStep::kEnd && has_crc && crc == 0;
    if (step == DiffStep::kEnd && has_crc && crc != 0) {
      fault->kind = DiffFault::CRC_MISMATCH;
      fault->stated_crc = stated;
      fault->computed_crc = computed;
    }
  }
  if (step == DiffStep::kFault) {
    *fault = a.fault;
  } else if (!verified && fault->kind == DiffFault::NONE) {
    fault->kind = DiffFault::NO_HEADER_CRC;  // no first line, or one that states no CRC
  }
  // A read error is a fault of this host, not of the difference file: the
  // run ends and the difference file stays for the next one.
  const Stream* failed = base->error() ? base.get() : diff->error() ? diff.get() : nullptr;
  const std::string why = failed != nullptr ? failed->error_text() : std::string();
  base->close_read();
  diff->close_read();
  if (failed != nullptr) {
    result.abandon();
    return vx::fault(ExitStatus::kFileFault, "Unable to apply %s -- %s", shown_path(env, diff_path).c_str(), why.c_str());
  }
  // Nor does a file that could not be written in full say anything of it.
  if (const Status finished = result.finish(); !finished)
    return vx::fault(ExitStatus::kFileFault, "Unable to write %s -- %s", shown_path(env, result.temp_path()).c_str(),
                     finished.message().c_str());
  if (verified) return true;
  result.abandon();
  return false;
}

Result<bool> apply_difference_file(Env& env, std::unique_ptr<Stream> base, const std::string& diff_path,
                                   const std::string& out_path) {
  StagedFile result(env, out_path);
  Result<bool> verified = apply_difference_into(env, std::move(base), diff_path, result);
  if (!verified.ok() || !*verified) return verified;
  // A file of that name is replaced, in one step.
  if (const Status placed = result.put_in_place(true); !placed)
    return fault(ExitStatus::kFileFault, "Unable to rename %s to %s -- %s", shown_path(env, result.temp_path()).c_str(),
                 shown_path(env, out_path).c_str(), placed.message().c_str());
  return true;
}

}  // namespace vx
