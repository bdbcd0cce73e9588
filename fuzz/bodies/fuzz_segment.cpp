// A submitted segment checked whole, as a run or vorlix --check checks one:
// process_source over the file's bytes with a fresh run, the faults taken by
// a sink as the checker takes them. What must hold:
// - the severity is the highest of the faults reported (0 when none);
// - a rejected file leaves the list and the merge output as they were
//   before it, and the list's CRC too;
// - an accepted file's list lines are separators, comments or entries of
//   eight fields, each ending in CR LF, and the CRC is that of the lines;
// - what a clean file published is itself a clean file that publishes the
//   same lines.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/control_file.h"
#include "core/crc16.h"
#include "core/entry_state.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "fuzz/bodies/fuzz_bodies.h"
#include "nodelist/entry_kind.h"
#include "nodelist/source.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "run/run_abort.h"

namespace vx::fuzz {

namespace {

class SegmentFaults final : public FaultSink {
 public:
  void fault(long line_number, const std::string& /*line*/, const EntryFault& fault) override {
    highest = std::max(highest, static_cast<int>(fault.severity));
    if (first.empty()) first = fault.text + " (line " + std::to_string(line_number) + ")";
  }
  int highest = 0;
  std::string first;
};

// What was written before the file: the list and the merge output go on
// from there.
constexpr char kSegmentListBefore[] = ";S Before\r\n";
constexpr char kSegmentMergeBefore[] = ",1,Before,Here,Op,-Unpublished-,300,\r\n";

struct SegmentResult {
  int severity = 0;
  int highest_fault = 0;
  std::string first_fault;
  std::string list;  // what the file added
  std::string merge;
  std::uint16_t crc = 0;
  std::string problem;
};

// The list policies a control file may set, one preset each (0: none set),
// carried out as the control file's statements are.
constexpr const char* kSegmentPolicies[8] = {
    "",
    "POINTS OK",
    "POINTS NODE\nPRIVATE HOST",
    "POINTS HIDE\nPRIVATE NONE",
    "PRIVATE HUB\nUNPUBLISHED ANY",
    "MINPHONE 1\nPRIVATE ZONE",
    "BAUDRATE 300,1200,2400,9600,33600\nPOINTS NODE\nPRIVATE OK",
    "MINPHONE 5\nUNPUBLISHED ANY\nPOINTS HIDE",
};

bool set_segment_policies(Run& run, int preset, bool check_flags) {
  std::string statements = kSegmentPolicies[preset];
  if (check_flags) statements += "\nFLAGS CHECK";
  std::size_t at = 0;
  while (at < statements.size()) {
    std::size_t end = statements.find('\n', at);
    if (end == std::string::npos) end = statements.size();
    std::string line = statements.substr(at, end - at);
    if (carry_out_statement({run.env, run.cfg, run.st}, line.data()) != StatementOutcome::kCarriedOut) return false;
    at = end + 1;
  }
  return true;
}

SegmentResult check_segment_once(int level, int own_number, bool check_flags, int preset, const std::string& text) {
  SegmentResult r;
  MemoryStream out;
  MemoryStream err;
  std::unique_ptr<Env> env = make_posix_env(&out, &err);
  auto run = std::make_unique<Run>(*env);
  if (!set_segment_policies(*run, preset, check_flags)) {
    r.problem = "a policy statement was refused";
    return r;
  }
  run->st.current_file_name = "NET100.TXT";
  SegmentFaults faults;
  SourceOptions options;
  options.needs_entry = true;
  options.faults = &faults;

  MemoryStream input(StreamMode::Text, text);
  MemoryStream list(StreamMode::Binary, kSegmentListBefore);
  MemoryStream merge(StreamMode::Binary, kSegmentMergeBefore);
  MemoryStream comments;
  MemoryStream message;
  static_cast<void>(list.seek(static_cast<long long>(sizeof kSegmentListBefore - 1)));  // memory streams seek anywhere
  static_cast<void>(merge.seek(static_cast<long long>(sizeof kSegmentMergeBefore - 1)));
  const std::uint16_t crc_before = 0x1234;
  std::uint16_t crc = crc_before;
  try {
    r.severity = static_cast<int>(
        or_abort(process_source(run->env, run->cfg, run->hierarchy, {run->st.shown_file(), level, own_number}, input,
                                {&list, &comments, &merge, &message, crc}, options))
            .severity);
  } catch (const FatalAbort& abort) {
    r.problem = "the check ended the run: " + abort.message;
    return r;
  }
  r.highest_fault = faults.highest;
  r.first_fault = faults.first;
  r.crc = crc;
  const std::string& listed = list.data();
  const std::string& merged = merge.data();
  if (listed.compare(0, sizeof kSegmentListBefore - 1, kSegmentListBefore) != 0 ||
      merged.compare(0, sizeof kSegmentMergeBefore - 1, kSegmentMergeBefore) != 0) {
    r.problem = "what was written before the file changed";
    return r;
  }
  r.list = listed.substr(sizeof kSegmentListBefore - 1);
  r.merge = merged.substr(sizeof kSegmentMergeBefore - 1);
  if (r.severity == 2 && (!r.list.empty() || !r.merge.empty() || crc != crc_before))
    r.problem = "a rejected file left lines in the list or the merge output";
  else if (r.severity < 2 && crc != crc16_bytes(r.list.data(), r.list.size(), crc_before))
    r.problem = "the CRC is not that of the lines written";
  return r;
}

// Each line ends in CR LF and is a separator, a comment or an entry of at
// least eight fields.
std::string segment_list_fault(const std::string& list) {
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t end = list.find("\r\n", at);
    if (end == std::string::npos) return "a list line does not end in CR LF";
    std::string line = list.substr(at, end - at);
    // One message ("... nodes may not have points") ends in a line feed of
    // its own, which its ";E" line keeps.
    if (line.size() > 2 && line.compare(0, 2, ";E") == 0 && line.back() == '\n') line.pop_back();
    if (line.find_first_of("\r\n") != std::string::npos || line.find('\0') != std::string::npos)
      return "a list line holds a line end or a NUL";
    if (line.empty() || (line[0] != ';' && std::count(line.begin(), line.end(), ',') < 7))
      return "the list line \"" + line + "\" is not a comment or an entry of eight fields";
    at = end + 2;
  }
  return "";
}

std::size_t longest_line(const std::string& list) {
  std::size_t longest = 0;
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find("\r\n", at);
    if (end == std::string::npos) end = list.size();
    longest = std::max(longest, end - at);
    at = end + 2;
  }
  return longest;
}

}  // namespace

std::string check_segment_input(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return "";
  // The level the file must hold (zone to hub, or a node list of its own),
  // whether there is a FLAGS CHECK, a number of its own or a composite list,
  // and the other list policies.
  const int level = ENTRY_ZONE + data[0] % 5;
  const bool check_flags = (data[0] & 0x08) != 0;
  const int own_number = (data[0] & 0x10) != 0 ? 0 : 100;
  const int preset = data[0] >> 5;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  SegmentResult first = check_segment_once(level, own_number, check_flags, preset, text);
  if (!first.problem.empty()) return first.problem;
  if (first.severity < 0 || first.severity > 2) return "severity " + std::to_string(first.severity);
  if (first.severity != first.highest_fault)
    return "severity " + std::to_string(first.severity) + " but the highest fault reported is " +
           std::to_string(first.highest_fault);
  if (first.severity == 2) return "";
  if (std::string fault = segment_list_fault(first.list); !fault.empty()) return fault;
  if (first.severity != 0) return "";

  // The published lines, read again as a submission, are clean and the same.
  // (A line near the longest that is read may come out longer than that, its
  // keyword and phone written in full: such a list is not read again here.)
  if (longest_line(first.list) > static_cast<std::size_t>(kLineReadSize - 1)) return "";
  std::string again = first.list;
  again.erase(std::remove(again.begin(), again.end(), '\r'), again.end());
  SegmentResult second = check_segment_once(level, own_number, check_flags, preset, again);
  if (!second.problem.empty()) return "the published file read again: " + second.problem;
  if (second.severity != 0) return "the published file read again is not clean: " + second.first_fault;
  if (second.list != first.list) return "the published file read again publishes other lines";
  if (second.merge != first.merge) return "the published file read again merges other lines";
  return "";
}

}  // namespace vx::fuzz
