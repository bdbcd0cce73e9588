// Stored-message files: numbering, addressing, finishing and cancelling.
#include "msg/messages.h"
#include "fileutil/shown_path.h"

#include <cstdio>

#include "fileutil/dir_scan.h"
#include "fileutil/paths.h"
#include "fileutil/staged_file.h"
#include "msg/address.h"
#include "core/text_numbers.h"
#include "core/fatal.h"
#include "platform/env.h"

namespace vx {

namespace {

// The finished message takes its number; a message that cannot be written
// whole is a failure that ends the run (an empty message would be sent as if
// all were well). The console names each message written and its recipient.
Status put_message_in_place(Env& env, const MessageWriter& w, RunSummary& summary, StagedFile& message,
                            const char* sort) {
  const std::string path = message.final_path();
  const Status placed = message.put_in_place(false);
  if (!placed)
    return fault(ExitStatus::kFileFault, "Write error on %s -- %s", shown_path(env, path).c_str(),
                 placed.message().c_str());
  const std::string name = shown_name(env, path);
  const NetAddress& to = w.current_dest;
  Console(env.out()).printf("%s %s to %d:%d/%d\n", sort, name.c_str(), to.zone, to.net, to.node);
  const WrittenMessage written{w.message_number, format_zone_net_node(to), w.header.subject};
  summary.messages.push_back(written);
  if (TableOutcome* outcome = summary.current()) outcome->messages.push_back(written);
  return Status::ok_status();
}

constexpr const char* kWeekDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::uint16_t NOTIFICATION_ATTRIBUTE = MSG_ATTR_PRIVATE | MSG_ATTR_KILL | MSG_ATTR_LOCAL;
constexpr std::uint16_t SUBMISSION_ATTRIBUTE = NOTIFICATION_ATTRIBUTE | MSG_ATTR_FILE;
constexpr int MSG_INTL_ANY = MSG_INTL * 0x111;  // the INTL bit of every group

std::uint16_t low16(int v) { return static_cast<std::uint16_t>(static_cast<unsigned>(v) & 0xFFFF); }

// The crash and hold attributes that a flag group asks for.
std::uint16_t group_attributes(int group) {
  std::uint16_t bits = 0;
  if (group & MSG_CRASH) bits |= MSG_ATTR_CRASH;
  if (group & MSG_HOLD) bits |= MSG_ATTR_HOLD;
  return bits;
}

void write_header(Stream& s, const MessageHeader& h) {
  auto bytes = h.serialize();
  s.emit(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Addresses the header to dest and creates the next message file with the
// header and the INTL line. False when the message cannot be addressed; a
// failure when its file cannot be created.
Result<bool> create_message(Env& env, const RunConfig& cfg, MessageWriter& w, NetAddress& dest,
                            StagedFile& message) {
  const NetAddress& own = cfg.own_address;
  if (dest.zone == 0) dest.zone = own.zone;

  bool intl;
  if (dest.zone == own.zone) {
    w.header.dest_net = low16(dest.net);
    w.header.dest_node = low16(dest.node);
    intl = (cfg.message_flags & MSG_INTL_ANY) != 0;
  } else {
    // To the own zone's gateway into the destination zone.
    w.header.dest_net = low16(own.zone);
    w.header.dest_node = low16(dest.zone);
    intl = true;
  }
  if (intl && own.zone == 0) {
    Console(env.out()).printf("\nWARNING -- Don't know your zone, can't send interzone message to %d:%d/%d\n\n",
                     dest.zone, dest.net, dest.node);
    return false;
  }

  w.current_dest = dest;
  ++w.message_number;
  std::string path = message_path(cfg, w.message_number);
  // A name that something else holds already (a directory, a link, a file
  // not counted as a message) is passed over: one odd entry must not stop
  // every run.
  for (FileStatus st; env.file_status(path, st) && st.exists; path = message_path(cfg, ++w.message_number))
    Console(env.out()).printf("Passing over message number %u: \"%s\" is taken\n", w.message_number,
                              shown_path(env, path).c_str());
  // Written under a temporary name and put in place only when complete, and
  // never over an existing message.
  const Status opened = message.open(env, path, StreamMode::Binary);
  if (!opened) {
    Console(env.err()).printf("%s -- %s\n", shown_path(env, path).c_str(), opened.message().c_str());
    return fault(ExitStatus::kFileFault, "Cannot create %s", shown_path(env, path).c_str());
  }
  Stream& s = message.stream();
  write_header(s, w.header);
  if (intl)
    s.emitf("\001INTL %d:%d/%d %d:%d/%d\r\n", dest.zone, dest.net, dest.node, own.zone, own.net,
             own.node);
  return true;
}

}  // namespace

Status init_messages(Env& env, const RunConfig& cfg, MessageWriter& w) {
  LocalTime t = env.local_time(env.now());
  char date[64];
  std::snprintf(date, sizeof date, "%s %2d %s %02d %02d:%02d", kWeekDays[(t.wday % 7 + 7) % 7],
                t.mday, kMonths[(t.mon % 12 + 12) % 12], (t.year % 100 + 100) % 100, t.hour, t.min);
  w.header.date = date;
  w.header.orig_net = low16(cfg.own_address.net);
  w.header.orig_node = low16(cfg.own_address.node);

  // The highest number in use; names that do not begin with one count 0.
  int highest = 0;
  DirScan scan;
  const std::string* first = scan_first(env, scan, cfg.messages_dir, build_path("", "", "*", "MSG"));
  // Numbering from 1 in a directory that could not be read would write over
  // the messages still waiting there (one that is not there holds none).
  if (scan.failed && env.entry_type(cfg.messages_dir) != EntryType::None)
    return fault(ExitStatus::kFileFault, "Unable to read message directory \"%s\" -- %s",
                 shown_path(env, cfg.messages_dir).c_str(), scan.error.c_str());
  for (const std::string* name = first; name != nullptr; name = scan_next(scan)) {
    int value = 0;
    parse_number(name->c_str(), value);
    if (value > highest) highest = value;
  }
  scan_end(scan);
  // Unix tossers keep 1.msg as their high-water mark and never send it: with
  // lower-case names the first message is 2.msg.
  if (cfg.lower_case_names && highest < 1) highest = 1;
  w.message_number = static_cast<unsigned>(highest);
  return Status::ok_status();
}

Result<Stream*> open_message(Env& env, const RunConfig& cfg, MessageWriter& w, NetAddress& dest,
                             const std::string& file_name, int notify_flags) {
  w.header.attribute = NOTIFICATION_ATTRIBUTE;
  w.header.subject = file_name + " received";
  w.groups = notify_flags;
  w.current.abandon();
  if (w.groups == 0) return nullptr;
  const Result<bool> created = create_message(env, cfg, w, dest, w.current);
  if (!created.ok()) return created.status();
  if (!created.value()) return nullptr;
  return w.current.get();
}

Result<bool> open_message(Env& env, const RunConfig& cfg, MessageWriter& w, RunSummary& summary,
                          NetAddress& dest, const std::string& attached_path) {
  // The tosser and mailer of this host open the file by the subject: it
  // names the file as the host does, not in the program's drive form.
  const std::string host_path = env.host_path(attached_path);
  w.header.subject = host_path;
  w.groups = (cfg.message_flags & MSG_SEND_MASK) >> 8;
  w.header.attribute = SUBMISSION_ATTRIBUTE | group_attributes(w.groups);
  w.current.abandon();
  if (w.groups == 0) return false;
  // The subject is the path of the file to send: a path cut to fit would
  // send another file, or none, so such a message is not written.
  if (host_path.empty() || host_path.size() > kSubjectChars) {
    Console(env.out()).printf("\nWARNING -- Path \"%s\" is too long for a file-attach message, not sent\n\n",
                              host_path.empty() ? attached_path.c_str() : host_path.c_str());
    return false;
  }

  StagedFile message;
  const Result<bool> created = create_message(env, cfg, w, dest, message);
  if (!created.ok() || !created.value()) return created;
  // A line that says what is attached: tossers kill a message without text
  // as empty, attachment and all.
  message.stream().emitf("Nodelist update attached: %s\r\n", shown_name(env, attached_path).c_str());
  message.stream().emit(std::string_view("", 1));
  if (Status placed = put_message_in_place(env, w, summary, message, "File attach"); !placed.ok()) return placed;
  return true;
}

Status close_message(Env& env, MessageWriter& w, RunSummary& summary, Severity severity) {
  if (!w.current.is_open()) return Status::ok_status();

  const bool with_errors = severity != Severity::kNone;
  int group = w.groups & 0xF;
  if (with_errors) {
    group = (w.groups >> 4) & 0xF;
    w.header.subject += " with errors";
  }

  if (group == 0) {
    // Nobody wants this outcome reported: the next message takes the number.
    cancel_message(w);
    return Status::ok_status();
  }
  w.current.stream().emit(std::string_view("", 1));
  w.header.attribute = static_cast<std::uint16_t>(w.header.attribute | group_attributes(group));
  // The header goes over the provisional one at the start; a seek that
  // failed would put it behind the body.
  if (!w.current.stream().seek(0))
    return fault(ExitStatus::kFileFault, "Write error on %s -- %s", shown_path(env, w.current.final_path()).c_str(),
                 w.current.stream().error_text().c_str());
  write_header(w.current.stream(), w.header);
  return put_message_in_place(env, w, summary, w.current, with_errors ? "Error report" : "Receipt");
}

void cancel_message(MessageWriter& w) {
  if (!w.current.is_open()) return;
  w.current.abandon();
  --w.message_number;
}

std::string message_path(const RunConfig& cfg, unsigned number) {
  return build_path("", cfg.messages_dir, std::to_string(number), "MSG");
}

}  // namespace vx
