#include "msg/flow_file.h"

#include <cstdio>
#include <memory>

#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "platform/env.h"

namespace vx {

namespace {

// A flow line may begin with a character that tells the mailer what to do
// with the file after sending; the rest is the file's path.
std::string path_of_line(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty() && std::string("^#~!@-").find(line[0]) != std::string::npos) line.erase(0, 1);
  return line;
}

// Reads the flow file: whether a line names host_file, and whether the file
// ends in the middle of a line.
void scan_flow_file(Env& env, const std::string& flow, const std::string& host_file, bool& listed,
                    bool& open_line) {
  listed = false;
  open_line = false;
  std::unique_ptr<Stream> in = env.open(flow, Access::Read, StreamMode::Binary);
  if (!in) {
    // A flow file that is there but cannot be read is not an empty one.
    const std::string why = env.last_error();
    if (look_at_entry(env, flow) == EntryType::None) return;
    fatal_abort(254, 1, "Unable to open %s for input -- %s", flow.c_str(), why.c_str());
  }
  std::string line;
  for (int c = in->getc();; c = in->getc()) {
    if (c < 0 || c == '\n') {
      if (path_of_line(line) == host_file && !host_file.empty()) listed = true;
      open_line = c < 0 && !line.empty();
      if (c < 0) break;
      line.clear();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  if (in->error()) fatal_abort(254, 1, "Read error on %s -- %s", flow.c_str(), in->error_text().c_str());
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

void queue_in_outbound(Run& run, const NetAddress& dest, const std::string& file_path) {
  const RunConfig& cfg = run.cfg;
  const int send_flags = (cfg.message_flags & MSG_SEND_MASK) >> 8;
  const std::string flow = flow_file_path(cfg.outbound_dir, cfg.own_address.zone, dest, send_flags);
  const std::string dir = flow.substr(0, flow.find_last_of('\\'));
  if (look_at_entry(run.env, dir) != EntryType::Directory && !run.env.make_directory(dir))
    fatal_abort(254, 1, "Cannot create %s", dir.c_str());

  std::string why;
  std::unique_ptr<FileLock> lock = run.env.lock_file(flow, true, &why);
  if (!lock) fatal_abort(254, 1, "Cannot create %s: %s", flow.c_str(), why.c_str());
  const std::string host_file = run.env.host_path(file_path);
  bool listed = false;
  bool open_line = false;
  scan_flow_file(run.env, flow, host_file, listed, open_line);
  if (listed) return;
  std::unique_ptr<Stream> out = run.env.open(flow, Access::Append, StreamMode::Binary);
  if (!out) fatal_abort(254, 1, "Cannot create %s", flow.c_str());
  if (open_line) out->putc('\n');
  out->puts(host_file);
  out->putc('\n');
  if (!out->close()) fatal_abort(254, 1, "Cannot create %s", flow.c_str());
}

}  // namespace vx
