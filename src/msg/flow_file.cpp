#include "msg/flow_file.h"
#include "core/keywords.h"
#include "fileutil/shown_path.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "fileutil/paths.h"
#include "fileutil/staged_file.h"
#include "msg/address.h"
#include "platform/env.h"

namespace vx {

namespace {

// Every flavour a Binkley-style mailer knows: crash, direct, normal, hold,
// immediate.
constexpr const char* kFlowFlavours[] = {"clo", "dlo", "flo", "hlo", "ilo"};

// A flow line may begin with a character that tells the mailer what to do
// with the file after sending; the rest is the file's path.
std::string path_of_line(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty() && std::string("^#~!@-").find(line[0]) != std::string::npos) line.erase(0, 1);
  return line;
}

// The lines of a flow file, each with its line end as written (the last one
// may have none).
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The whole flow file; empty when there is none. Ends the run when one is
// there and cannot be read (a rewrite would lose what the mailer queued).
std::string read_flow_file(Run& run, const std::string& flow, const std::string& what_fails) {
  Status opened;
  std::unique_ptr<Stream> in = run.env.open(flow, Access::Read, StreamMode::Binary, opened);
  if (!in) {
    if (look_at_entry(run.env, flow) == EntryType::None) return {};
    fatal_abort(ExitStatus::kFileFault, 1, "Unable to read flow file %s (%s) -- %s", shown_path(run.env, flow).c_str(),
                opened.message().c_str(), what_fails.c_str());
  }
  std::string text;
  for (int c = in->getc(); c >= 0; c = in->getc()) text.push_back(static_cast<char>(c));
  if (in->error())
    fatal_abort(ExitStatus::kFileFault, 1, "Unable to read flow file %s (%s) -- %s", shown_path(run.env, flow).c_str(),
                in->error_text().c_str(), what_fails.c_str());
  return text;
}

void write_flow_file(Run& run, const std::string& flow, const std::string& text,
                     const std::string& what_fails) {
  if (const Status written = write_whole_file(run.env, flow, text, StreamMode::Binary); !written)
    fatal_abort(ExitStatus::kFileFault, 1, "Unable to write flow file %s (%s) -- %s", shown_path(run.env, flow).c_str(),
                written.message().c_str(), what_fails.c_str());
}

int send_flags_of(const RunConfig& cfg) { return (cfg.message_flags & MSG_SEND_MASK) >> 8; }

// The submission's destination with the own zone for a missing one.
NetAddress submission_node(const RunConfig& cfg, NetAddress dest) {
  if (dest.zone == 0) dest.zone = cfg.own_address.zone;
  return dest;
}

}  // namespace

std::string flow_file_path(const std::string& outbound, int own_zone, const NetAddress& dest,
                           int send_flags) {
  std::string dir = outbound;
  while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') && dir[dir.size() - 2] != ':')
    dir.pop_back();
  const int zone = dest.zone == 0 ? own_zone : dest.zone;
  char text[32];
  if (zone != own_zone) {
    std::snprintf(text, sizeof text, ".%03x", static_cast<unsigned>(zone) & 0xFFF);
    dir += text;
  }
  const char* flavour = (send_flags & MSG_CRASH) ? "clo" : (send_flags & MSG_HOLD) ? "hlo" : "flo";
  std::snprintf(text, sizeof text, "%04x%04x.%s", static_cast<unsigned>(dest.net) & 0xFFFF,
                static_cast<unsigned>(dest.node) & 0xFFFF, flavour);
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir + text;
}

std::string busy_flag_path(const std::string& flow_path) {
  return replace_extension(flow_path, "bsy");
}

std::string outbound_as_named(Env& env, const std::string& outbound) {
  std::string dir = outbound;
  strip_trailing_separator(dir);
  const std::size_t name_at = last_component(dir);
  if (name_at >= dir.size()) return dir;  // a drive's root has no name
  const std::string host = env.host_path(dir);
  const std::size_t slash = host.find_last_of('/');
  const std::string host_name = slash == std::string::npos ? host : host.substr(slash + 1);
  // Only a name that stands for the same component replaces it.
  if (host_name.size() != dir.size() - name_at) return dir;
  for (std::size_t i = 0; i < host_name.size(); ++i) {
    if (ascii_upper(host_name[i]) != ascii_upper(dir[name_at + i])) return dir;
  }
  return dir.substr(0, name_at) + host_name;
}

namespace {

// The process id a busy flag names: its first line, digits only (what this
// program writes, and what mailers that write one write); 0 for an empty
// flag or one of another form.
long flag_holder(Run& run, const std::string& path) {
  Status opened;  // a flag that cannot be read names nobody
  std::unique_ptr<Stream> in = run.env.open(path, Access::Read, StreamMode::Binary, opened);
  if (!in) return 0;
  long pid = 0;
  int digits = 0;
  for (int c = in->getc(); c >= '0' && c <= '9' && digits < 9; c = in->getc(), ++digits) pid = pid * 10 + (c - '0');
  return digits > 0 ? pid : 0;
}

// Takes the busy flag at path for this process: made exclusively, with this
// process's id in it. A flag of a process that no longer runs on this host
// (a run or a mailer killed while it held it), or of this very process (a
// run in it that stopped before it could remove it), holds nothing and is
// removed with a line saying so. A flag of a live process (or one that
// does not say whose it is: the mailer's) is waited for, then the run ends.
bool take_busy_flag(Run& run, const std::string& path, const std::string& what_fails) {
  long waited_for = -1;
  for (int step = 0;; ++step) {
    // Made whole under a temporary name and given the flag's name only if
    // no entry has it: a flag is never seen without its holder's id (a run
    // killed in between leaves the temporary file, which the next run
    // clears), and of two takers one wins.
    StagedFile flag;
    const Status made = flag.open(run.env, path, StreamMode::Binary);
    if (!made)
      fatal_abort(ExitStatus::kFileFault, 1, "Unable to create busy flag %s (%s) -- %s", shown_path(run.env, path).c_str(),
                  made.message().c_str(), what_fails.c_str());
    flag.stream().emitf("%ld\n", run.env.process_id());
    const Status placed = flag.put_in_place(false);
    if (placed) return true;
    flag.abandon();
    if (look_at_entry(run.env, path) == EntryType::None)
      fatal_abort(ExitStatus::kFileFault, 1, "Unable to create busy flag %s (%s) -- %s", shown_path(run.env, path).c_str(),
                  placed.message().c_str(), what_fails.c_str());
    const long holder = flag_holder(run, path);
    if (holder > 0 && (holder == run.env.process_id() || !run.env.process_running(holder))) {
      run.out().printf("Removing busy flag %s: process %ld, which made it, no longer runs\n",
                       shown_path(run.env, path).c_str(), holder);
      const Status removed = run.env.remove_file(path);
      if (!removed && look_at_entry(run.env, path) != EntryType::None)
        fatal_abort(ExitStatus::kFileFault, 1, "Unable to remove busy flag %s (%s) -- %s", shown_path(run.env, path).c_str(),
                    removed.message().c_str(), what_fails.c_str());
      continue;
    }
    const std::string who = holder > 0 ? "process " + std::to_string(holder) : "the mailer";
    if (step >= kBusyFlagWaitSteps)
      fatal_abort(ExitStatus::kFileFault, 1, "Busy flag %s still held by %s after a minute -- %s",
                  shown_path(run.env, path).c_str(), who.c_str(), what_fails.c_str());
    if (holder != waited_for) {
      run.out().printf(holder > 0 ? "Waiting for the busy flag %s of process %ld\n" : "Waiting for the mailer's busy flag %s\n",
                       shown_path(run.env, path).c_str(), holder);
      waited_for = holder;
    }
    run.env.pause(kBusyFlagWaitStepMs);
  }
}

}  // namespace

BusyFlag::BusyFlag(Run& run, std::string path, const std::string& what_fails)
    : run_(run), path_(std::move(path)) {
  held_ = take_busy_flag(run, path_, what_fails);
}

BusyFlag::~BusyFlag() {
  // Only on the way out of an abort, which is the failure reported.
  if (held_) run_.env.remove_file(path_).ignore();
}

void BusyFlag::release() {
  if (!held_) return;
  held_ = false;
  const Status removed = run_.env.remove_file(path_);
  if (removed || look_at_entry(run_.env, path_) == EntryType::None) return;
  fatal_abort(ExitStatus::kFileFault, 1, "Unable to remove busy flag %s (%s): the mailer will not call that node",
              shown_path(run_.env, path_).c_str(), removed.message().c_str());
}

namespace {

// The flow file for the node to in the outbound of the run, its zone
// directory made where it was not there yet.
std::string prepared_flow_file(Run& run, const NetAddress& to, int send_flags, const std::string& what_fails) {
  const RunConfig& cfg = run.cfg;
  const std::string flow = flow_file_path(outbound_as_named(run.env, cfg.outbound_dir),
                                          cfg.own_address.zone, to, send_flags);
  const std::string dir = flow.substr(0, flow.find_last_of('\\'));
  // Another zone's directory is made under the very name the mailer looks
  // for; the outbound itself was there when the control file was read.
  Status made;
  if (to.zone != cfg.own_address.zone)
    made = run.env.make_directory_named(dir);
  else if (look_at_entry(run.env, dir) != EntryType::Directory)
    made = run.env.make_directory(dir);
  if (!made)
    fatal_abort(ExitStatus::kFileFault, 1, "Unable to create outbound directory %s (%s) -- %s", shown_path(run.env, dir).c_str(),
                made.message().c_str(), what_fails.c_str());
  return flow;
}

}  // namespace

std::unique_ptr<BusyFlag> hold_queue_node(Run& run, const NetAddress& dest, const std::string& what_fails) {
  const std::string flow = prepared_flow_file(run, submission_node(run.cfg, dest), send_flags_of(run.cfg), what_fails);
  return std::make_unique<BusyFlag>(run, busy_flag_path(flow), what_fails);
}

void queue_in_outbound(Run& run, const NetAddress& dest, const std::string& file_path, BusyFlag* held) {
  const NetAddress to = submission_node(run.cfg, dest);
  const std::string what_fails = "issue \"" + shown_path(run.env, file_path) + "\" not sent to " + format_zone_net_node(to);
  const std::string flow = queue_entries_in_outbound(run, dest, send_flags_of(run.cfg), {{'\0', file_path}}, held, what_fails);
  run.summary.issue.sent_by = "flow file " + shown_path(run.env, flow);
}

std::string queue_entries_in_outbound(Run& run, const NetAddress& dest, int send_flags,
                                      const std::vector<FlowEntry>& entries, BusyFlag* held,
                                      const std::string& what_fails) {
  const NetAddress to = submission_node(run.cfg, dest);
  const std::string flow = prepared_flow_file(run, to, send_flags, what_fails);

  std::optional<BusyFlag> own;
  if (held == nullptr) own.emplace(run, busy_flag_path(flow), what_fails);
  std::string text = read_flow_file(run, flow, what_fails);
  const std::vector<std::string> lines = split_lines(text);
  bool changed = false;
  for (const FlowEntry& entry : entries) {
    const std::string host_file = run.env.host_path(entry.file_path);
    bool named = false;
    for (const std::string& line : lines) named = named || (!host_file.empty() && path_of_line(line) == host_file);
    if (named) continue;
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (entry.prefix != '\0') text += entry.prefix;
    text += host_file + "\n";
    changed = true;
  }
  if (changed) write_flow_file(run, flow, text, what_fails);
  if (own) own->release();
  return flow;
}

std::unique_ptr<BusyFlag> hold_queued_node(Run& run, const NetAddress& to, const std::string& what_fails) {
  const RunConfig& cfg = run.cfg;
  const std::string flow =
      flow_file_path(outbound_as_named(run.env, cfg.outbound_dir), cfg.own_address.zone, to, 0);
  const std::string dir = flow.substr(0, flow.find_last_of('\\'));
  // No directory for the node's zone: nothing was ever queued there.
  if (look_at_entry(run.env, dir) != EntryType::Directory) return nullptr;
  return std::make_unique<BusyFlag>(run, busy_flag_path(flow), what_fails);
}

std::unique_ptr<BusyFlag> hold_submission_node(Run& run, const std::string& what_fails) {
  const RunConfig& cfg = run.cfg;
  if (cfg.outbound_dir.empty() || send_flags_of(cfg) == 0) return nullptr;
  return hold_queued_node(run, submission_node(cfg, cfg.submit_address), what_fails);
}

void drop_from_outbound(Run& run, const std::vector<std::string>& host_files) {
  const RunConfig& cfg = run.cfg;
  if (cfg.outbound_dir.empty() || send_flags_of(cfg) == 0 || host_files.empty()) return;
  drop_flow_lines(run, cfg.submit_address, [&](const std::string& path) {
    for (const std::string& host : host_files)
      if (path == host) return true;
    return false;
  });
}

std::vector<std::string> drop_flow_lines(Run& run, const NetAddress& dest,
                                         const std::function<bool(const std::string&)>& drop) {
  const RunConfig& cfg = run.cfg;
  std::vector<std::string> dropped_paths;
  if (cfg.outbound_dir.empty()) return dropped_paths;
  const NetAddress to = submission_node(cfg, dest);
  const std::string any_flow =
      flow_file_path(outbound_as_named(run.env, cfg.outbound_dir), cfg.own_address.zone, to, 0);
  const std::string what_fails = "lines naming removed files stay in it";
  for (const char* flavour : kFlowFlavours) {
    const std::string flow = replace_extension(any_flow, flavour);
    const std::string text = read_flow_file(run, flow, what_fails);
    if (text.empty()) continue;
    std::string kept;
    bool dropped = false;
    for (const std::string& line : split_lines(text)) {
      if (std::string path = path_of_line(line); drop(path)) {
        dropped = true;
        dropped_paths.push_back(std::move(path));
      } else {
        kept += line;
      }
    }
    if (!dropped) continue;
    if (!kept.empty()) {
      write_flow_file(run, flow, kept, what_fails);
    } else if (const Status removed = run.env.remove_file(flow); !removed) {
      fatal_abort(ExitStatus::kFileFault, 1, "Unable to remove flow file %s (%s) -- %s", shown_path(run.env, flow).c_str(),
                  removed.message().c_str(), what_fails.c_str());
    }
  }
  return dropped_paths;
}

}  // namespace vx
