#include "msg/flow_file.h"
#include "core/keywords.h"
#include "fileutil/shown_path.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "core/entry_look.h"
#include "core/fatal.h"
#include "fileutil/paths.h"
#include "fileutil/staged_file.h"
#include "msg/address.h"
#include "platform/host_paths.h"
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

// The whole flow file; empty when there is none. A failure when one is
// there and cannot be read (a rewrite would lose what the mailer queued).
Result<std::string> read_flow_file(Env& env, const std::string& flow, const std::string& what_fails) {
  Status opened;
  std::unique_ptr<Stream> in = env.open(flow, Access::Read, StreamMode::Binary, opened);
  if (!in) {
    const Result<EntryType> there = look_at(env, flow);
    if (!there.ok()) return there.status();
    if (there.value() == EntryType::None) return std::string();
    return fault(ExitStatus::kFileFault, "Unable to read flow file %s (%s) -- %s", shown_path(env, flow).c_str(),
                 opened.message().c_str(), what_fails.c_str());
  }
  std::string text;
  for (int c = in->getc(); c >= 0; c = in->getc()) text.push_back(static_cast<char>(c));
  if (in->error())
    return fault(ExitStatus::kFileFault, "Unable to read flow file %s (%s) -- %s", shown_path(env, flow).c_str(),
                 in->error_text().c_str(), what_fails.c_str());
  return text;
}

Status write_flow_file(Env& env, const std::string& flow, const std::string& text, const std::string& what_fails) {
  if (const Status written = write_whole_file(env, flow, text, StreamMode::Binary); !written)
    return fault(ExitStatus::kFileFault, "Unable to write flow file %s (%s) -- %s", shown_path(env, flow).c_str(),
                 written.message().c_str(), what_fails.c_str());
  return Status::ok_status();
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
  const std::string host_name = platform::host_base_name(host);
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
long flag_holder(Env& env, const std::string& path) {
  Status opened;  // a flag that cannot be read names nobody
  std::unique_ptr<Stream> in = env.open(path, Access::Read, StreamMode::Binary, opened);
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
// does not say whose it is: the mailer's) is waited for, then the taking
// fails.
Status take_busy_flag(Env& env, const std::string& path, const std::string& what_fails) {
  long waited_for = -1;
  for (int step = 0;; ++step) {
    // Made whole under a temporary name and given the flag's name only if
    // no entry has it: a flag is never seen without its holder's id (a run
    // killed in between leaves the temporary file, which the next run
    // clears), and of two takers one wins.
    StagedFile flag;
    const Status made = flag.open(env, path, StreamMode::Binary);
    if (!made)
      return fault(ExitStatus::kFileFault, "Unable to create busy flag %s (%s) -- %s", shown_path(env, path).c_str(),
                   made.message().c_str(), what_fails.c_str());
    flag.stream().emitf("%ld\n", env.process_id());
    const Status placed = flag.put_in_place(false);
    if (placed) return Status::ok_status();
    flag.abandon();
    const Result<EntryType> there = look_at(env, path);
    if (!there.ok()) return there.status();
    if (there.value() == EntryType::None)
      return fault(ExitStatus::kFileFault, "Unable to create busy flag %s (%s) -- %s", shown_path(env, path).c_str(),
                   placed.message().c_str(), what_fails.c_str());
    const long holder = flag_holder(env, path);
    if (holder > 0 && (holder == env.process_id() || !env.process_running(holder))) {
      Console(env.out()).printf("Removing busy flag %s: process %ld, which made it, no longer runs\n",
                                shown_path(env, path).c_str(), holder);
      if (const Status removed = env.remove_file(path); !removed) {
        const Result<EntryType> left = look_at(env, path);
        if (!left.ok()) return left.status();
        if (left.value() != EntryType::None)
          return fault(ExitStatus::kFileFault, "Unable to remove busy flag %s (%s) -- %s", shown_path(env, path).c_str(),
                       removed.message().c_str(), what_fails.c_str());
      }
      continue;
    }
    const std::string who = holder > 0 ? "process " + std::to_string(holder) : "the mailer";
    if (step >= kBusyFlagWaitSteps)
      return fault(ExitStatus::kFileFault, "Busy flag %s still held by %s after a minute -- %s",
                   shown_path(env, path).c_str(), who.c_str(), what_fails.c_str());
    if (holder != waited_for) {
      Console(env.out()).printf(
          holder > 0 ? "Waiting for the busy flag %s of process %ld\n" : "Waiting for the mailer's busy flag %s\n",
          shown_path(env, path).c_str(), holder);
      waited_for = holder;
    }
    env.pause(kBusyFlagWaitStepMs);
  }
}

}  // namespace

Status BusyFlag::take(std::string path, const std::string& what_fails) {
  path_ = std::move(path);
  const Status taken = take_busy_flag(env_, path_, what_fails);
  held_ = taken.ok();
  return taken;
}

BusyFlag::~BusyFlag() {
  // Only on the way out of a failure, which is the one reported.
  if (held_) env_.remove_file(path_).ignore();
}

Status BusyFlag::release() {
  if (!held_) return Status::ok_status();
  held_ = false;
  const Status removed = env_.remove_file(path_);
  if (removed) return Status::ok_status();
  const Result<EntryType> left = look_at(env_, path_);
  if (!left.ok()) return left.status();
  if (left.value() == EntryType::None) return Status::ok_status();
  return fault(ExitStatus::kFileFault, "Unable to remove busy flag %s (%s): the mailer will not call that node",
               shown_path(env_, path_).c_str(), removed.message().c_str());
}

namespace {

// The flow file for the node to in the outbound of cfg, its zone directory
// made where it was not there yet.
Result<std::string> prepared_flow_file(Env& env, const RunConfig& cfg, const NetAddress& to, int send_flags,
                                       const std::string& what_fails) {
  const std::string flow = flow_file_path(outbound_as_named(env, cfg.outbound_dir),
                                          cfg.own_address.zone, to, send_flags);
  const std::string dir = flow.substr(0, flow.find_last_of('\\'));
  // Another zone's directory is made under the very name the mailer looks
  // for; the outbound itself was there when the control file was read.
  Status made;
  if (to.zone != cfg.own_address.zone) {
    made = env.make_directory_named(dir);
  } else {
    const Result<EntryType> there = look_at(env, dir);
    if (!there.ok()) return there.status();
    if (there.value() != EntryType::Directory) made = env.make_directory(dir);
  }
  if (!made)
    return fault(ExitStatus::kFileFault, "Unable to create outbound directory %s (%s) -- %s",
                 shown_path(env, dir).c_str(), made.message().c_str(), what_fails.c_str());
  return flow;
}

// The busy flag at path, taken.
HeldFlag taken_flag(Env& env, const std::string& path, const std::string& what_fails) {
  auto flag = std::make_unique<BusyFlag>(env);
  if (Status taken = flag->take(path, what_fails); !taken.ok()) return taken;
  return HeldFlag(std::move(flag));
}

// The flow file's text with a line for each entry that no line names yet;
// false in changed when every one was named.
std::string with_entries(Env& env, std::string text, const std::vector<FlowEntry>& entries, bool& changed) {
  const std::vector<std::string> lines = split_lines(text);
  changed = false;
  for (const FlowEntry& entry : entries) {
    const std::string host_file = env.host_path(entry.file_path);
    bool named = false;
    for (const std::string& line : lines) named = named || (!host_file.empty() && path_of_line(line) == host_file);
    if (named) continue;
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (entry.prefix != '\0') text += entry.prefix;
    text += host_file + "\n";
    changed = true;
  }
  return text;
}

}  // namespace

HeldFlag hold_queue_node(Env& env, const RunConfig& cfg, const NetAddress& dest, const std::string& what_fails) {
  const Result<std::string> flow =
      prepared_flow_file(env, cfg, submission_node(cfg, dest), send_flags_of(cfg), what_fails);
  if (!flow.ok()) return flow.status();
  return taken_flag(env, busy_flag_path(flow.value()), what_fails);
}

Result<std::string> queue_in_outbound(Env& env, const RunConfig& cfg, const NetAddress& dest,
                                      const std::string& file_path, BusyFlag* held) {
  const NetAddress to = submission_node(cfg, dest);
  const std::string what_fails = "issue \"" + shown_path(env, file_path) + "\" not sent to " + format_zone_net_node(to);
  return queue_entries_in_outbound(env, cfg, dest, send_flags_of(cfg), {{'\0', file_path}}, held, what_fails);
}

Result<std::string> queue_entries_in_outbound(Env& env, const RunConfig& cfg, const NetAddress& dest,
                                              int send_flags, const std::vector<FlowEntry>& entries,
                                              BusyFlag* held, const std::string& what_fails) {
  const NetAddress to = submission_node(cfg, dest);
  const Result<std::string> flow = prepared_flow_file(env, cfg, to, send_flags, what_fails);
  if (!flow.ok()) return flow.status();

  BusyFlag own(env);
  if (held == nullptr) {
    if (Status taken = own.take(busy_flag_path(flow.value()), what_fails); !taken.ok()) return taken;
  }
  Result<std::string> text = read_flow_file(env, flow.value(), what_fails);
  if (!text.ok()) return text.status();
  bool changed = false;
  const std::string queued = with_entries(env, std::move(text.value()), entries, changed);
  if (changed) {
    if (Status written = write_flow_file(env, flow.value(), queued, what_fails); !written.ok()) return written;
  }
  if (Status released = own.release(); !released.ok()) return released;
  return flow;
}

HeldFlag hold_queued_node(Env& env, const RunConfig& cfg, const NetAddress& to, const std::string& what_fails) {
  const std::string flow = flow_file_path(outbound_as_named(env, cfg.outbound_dir), cfg.own_address.zone, to, 0);
  const std::string dir = flow.substr(0, flow.find_last_of('\\'));
  // No directory for the node's zone: nothing was ever queued there.
  const Result<EntryType> there = look_at(env, dir);
  if (!there.ok()) return there.status();
  if (there.value() != EntryType::Directory) return HeldFlag(nullptr);
  return taken_flag(env, busy_flag_path(flow), what_fails);
}

HeldFlag hold_submission_node(Env& env, const RunConfig& cfg, const std::string& what_fails) {
  if (cfg.outbound_dir.empty() || send_flags_of(cfg) == 0) return HeldFlag(nullptr);
  return hold_queued_node(env, cfg, submission_node(cfg, cfg.submit_address), what_fails);
}

Status drop_from_outbound(Env& env, const RunConfig& cfg, const std::vector<std::string>& host_files) {
  if (cfg.outbound_dir.empty() || send_flags_of(cfg) == 0 || host_files.empty()) return Status::ok_status();
  return drop_flow_lines(env, cfg, cfg.submit_address, [&](const std::string& path) {
           for (const std::string& host : host_files)
             if (path == host) return true;
           return false;
         }).status();
}

namespace {

// Takes the lines whose file drop names out of one flow file (the file goes
// when no line is left); adds their files to dropped_paths.
Status drop_lines_of(Env& env, const std::string& flow, const std::function<bool(const std::string&)>& drop,
                     std::vector<std::string>& dropped_paths) {
  const std::string what_fails = "lines naming removed files stay in it";
  Result<std::string> text = read_flow_file(env, flow, what_fails);
  if (!text.ok()) return text.status();
  if (text.value().empty()) return Status::ok_status();
  std::string kept;
  bool dropped = false;
  for (const std::string& line : split_lines(text.value())) {
    if (std::string path = path_of_line(line); drop(path)) {
      dropped = true;
      dropped_paths.push_back(std::move(path));
    } else {
      kept += line;
    }
  }
  if (!dropped) return Status::ok_status();
  if (!kept.empty()) return write_flow_file(env, flow, kept, what_fails);
  if (const Status removed = env.remove_file(flow); !removed)
    return fault(ExitStatus::kFileFault, "Unable to remove flow file %s (%s) -- %s", shown_path(env, flow).c_str(),
                 removed.message().c_str(), what_fails.c_str());
  return Status::ok_status();
}

}  // namespace

Result<std::vector<std::string>> drop_flow_lines(Env& env, const RunConfig& cfg, const NetAddress& dest,
                                                 const std::function<bool(const std::string&)>& drop) {
  std::vector<std::string> dropped_paths;
  if (cfg.outbound_dir.empty()) return dropped_paths;
  const NetAddress to = submission_node(cfg, dest);
  const std::string any_flow =
      flow_file_path(outbound_as_named(env, cfg.outbound_dir), cfg.own_address.zone, to, 0);
  for (const char* flavour : kFlowFlavours) {
    if (Status done = drop_lines_of(env, replace_extension(any_flow, flavour), drop, dropped_paths); !done.ok())
      return done;
  }
  return dropped_paths;
}

}  // namespace vx
