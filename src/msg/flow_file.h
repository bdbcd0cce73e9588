// Sending a file through a Binkley-style outbound: a line in the flow file
// of the destination node, for the mailer to pick up. A flow file is only
// changed while this program holds the node's busy flag, as the mailer does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/run_config.h"
#include "platform/status.h"

namespace vx {
class Env;

// The mailer's busy flag is waited for this many steps of this length (a
// minute in all) before the run gives up.
inline constexpr int kBusyFlagWaitSteps = 60;
inline constexpr int kBusyFlagWaitStepMs = 1000;

// The flow file for dest in the outbound of the default zone own_zone: the
// outbound itself for that zone, the outbound's name as given plus "." and
// the zone in three lower-case hex digits for another one (the mailer looks
// for exactly that name); the file name is net and node in four hex digits
// each, the extension the flavour of the send flags (CRASH .clo, HOLD .hlo,
// otherwise .flo).
std::string flow_file_path(const std::string& outbound, int own_zone, const NetAddress& dest,
                           int send_flags);

// The busy flag of the node whose flow file is flow_path: its name with the
// extension "bsy", beside it.
std::string busy_flag_path(const std::string& flow_path);

// The outbound directory with its last component written as the host names
// it: the zone directories of other zones are named after that.
std::string outbound_as_named(Env& env, const std::string& outbound);

// The busy flag of one node, held by this run: created exclusively; while
// the mailer holds it, the run waits (kBusyFlagWaitSteps pauses of the Env),
// then fails with 254 and a message naming the flag, followed by
// what_fails ("issue ... not sent to ..."). The flag goes with the object.
class BusyFlag {
 public:
  explicit BusyFlag(Env& env) : env_(env) {}
  ~BusyFlag();
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

  // Takes the flag at path (once).
  Status take(std::string path, const std::string& what_fails);

  // Removes the flag now; a failure (254) when it cannot be removed (the
  // mailer would never call the node again).
  Status release();

 private:
  Env& env_;
  std::string path_;
  bool held_ = false;
};

// A busy flag taken, null where none is needed; or why it was not taken.
using HeldFlag = Result<std::unique_ptr<BusyFlag>>;

// Queues file_path (a program path) for dest in the outbound of cfg: its
// host path is appended to the flow file under the node's busy flag (held,
// when the caller holds it already; otherwise taken and given up here),
// unless a line already names it. The file is not marked for deletion.
// Returns the flow file's path; a failure (254) whose message says the issue
// was not sent when the flow file cannot be written.
Result<std::string> queue_in_outbound(Env& env, const RunConfig& cfg, const NetAddress& dest,
                                      const std::string& file_path, BusyFlag* held = nullptr);

// One line of a flow file: the file (a program path) and the character in
// front of its host path that tells the mailer what to do with it once sent
// ('^' remove it, '\0' none: leave it).
struct FlowEntry {
  char prefix = '\0';
  std::string file_path;
};

// Appends the entries to dest's flow file of the flavour of send_flags
// (MSG_CRASH, MSG_HOLD or 0), in their order, each unless a line already
// names its file; under the node's busy flag as queue_in_outbound does.
// what_fails ends every message of a failure (254). Returns the flow file's
// path.
Result<std::string> queue_entries_in_outbound(Env& env, const RunConfig& cfg, const NetAddress& dest,
                                              int send_flags, const std::vector<FlowEntry>& entries,
                                              BusyFlag* held, const std::string& what_fails);

// The busy flag of the node that files for dest are queued to, its zone
// directory made where needed; what_fails ends the message of a flag the
// mailer keeps past the wait.
HeldFlag hold_queue_node(Env& env, const RunConfig& cfg, const NetAddress& dest, const std::string& what_fails);

// The busy flag of the flow files of node to, when its zone directory is
// there (else nothing was ever queued for it, and null).
HeldFlag hold_queued_node(Env& env, const RunConfig& cfg, const NetAddress& to, const std::string& what_fails);

// The busy flag of dest's flow files in the outbound of cfg; null when the
// run sends nothing through an outbound.
HeldFlag hold_submission_node(Env& env, const RunConfig& cfg, const std::string& what_fails);

// Removes from the flow files of the submission's node (every flavour) the
// lines that name one of host_files; a flow file left without lines is
// removed. Called while the node's busy flag is held.
Status drop_from_outbound(Env& env, const RunConfig& cfg, const std::vector<std::string>& host_files);

// Removes from dest's flow files (every flavour) the lines whose file (its
// host path, without the line's prefix) drop names; a flow file left without
// lines is removed. Returns those files. Called while the node's busy flag
// is held.
Result<std::vector<std::string>> drop_flow_lines(Env& env, const RunConfig& cfg, const NetAddress& dest,
                                                 const std::function<bool(const std::string&)>& drop);

}  // namespace vx
