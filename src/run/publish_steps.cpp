// After the list is closed: the unchanged-output check and, for a new issue,
// difference file, archives, batch line and the submission message.
#include <cstdio>

#include "fileutil/shown_path.h"
#include "fileutil/paths.h"
#include "fileutil/staged_file.h"
#include "core/entry_look.h"
#include "core/fatal.h"
#include "intake/unchanged.h"
#include "msg/address.h"
#include "msg/flow_file.h"
#include "msg/hatch_outbound.h"
#include "msg/messages.h"
#include "output/archive.h"
#include "output/cleanup.h"
#include "output/difference.h"
#include "core/run_context.h"
#include "run/hatch_step.h"
#include "run/run_abort.h"
#include "run/run_steps.h"

namespace vx {

namespace {

// Difference file and archives of a list with a generic name; extends the
// batch line with the difference file's name or "no-diff ".
void make_generic_products(Run& run, std::string& batch, PublishedFiles& published) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  or_abort(remove_files(run.env, cfg.output_dir, cfg.outfile_name, st.day_numbers[2]));
  const int diff = or_abort(make_difference(run.env, cfg, st, st.list_path));
  or_abort(make_archive(run.env, cfg, run.summary, st.list_path, ArchiveKind::List));
  if ((diff & DIFF_REPLACES_LIST) != 0) {
    // What goes up is the difference file named after the list; the list
    // itself stays beside it.
    published.diff = st.list_path;
    published.list = build_path("", cfg.output_dir, cfg.outfile_name, st.day_numbers[0]);
  } else {
    published.list = st.list_path;
  }
  if ((diff & DIFF_NAMED_OUTDIFF) == 0) {
    batch += "no-diff ";
    return;
  }
  batch += cfg.output_dir + "\\" + cfg.outdiff_name + " ";
  run.summary.issue.made.insert(run.summary.issue.made.begin(),
                                "difference file " + cfg.outdiff_name + "." + st.day_numbers[0]);
  st.work_path = build_path("", cfg.output_dir, cfg.outdiff_name, st.day_numbers[0]);
  or_abort(make_archive(run.env, cfg, run.summary, st.work_path, ArchiveKind::Difference));
  published.diff = st.work_path;
  if ((diff & DIFF_REPLACES_LIST) != 0) {
    st.work_path = build_path("", cfg.output_dir, cfg.outfile_name, st.day_numbers[0]);
    or_abort(make_archive(run.env, cfg, run.summary, st.work_path, ArchiveKind::List));
    published.list = st.work_path;
  }
}

// "d d d p p p\n": the digits of this issue's and the previous issue's day number.
std::string day_digits(const RunState& st) {
  std::string text;
  for (std::size_t slot = 0; slot < 2; ++slot) {
    const std::string& day = st.day_numbers[slot];
    for (std::size_t i = 0; i < 3; ++i) {
      text += i < day.size() ? day[i] : ' ';
      text += (slot == 1 && i == 2) ? '\n' : ' ';
    }
  }
  return text;
}

void write_batch_file(Run& run, std::string batch) {
  if (!run.st.output_accepted || run.cfg.batch_file.empty()) return;
  // The batch file is a convenience: one whose directory is not there is
  // passed over without a word. Any other failure ends the run, as a batch
  // file cut short or missing would not send the issue.
  const std::string& path = run.cfg.batch_file;
  std::string dir = path.substr(0, last_component(path));
  if (dir.size() > 1 && dir.back() != ':') strip_trailing_separator(dir);
  if (!dir.empty() && or_abort(look_at(run.env, dir)) != EntryType::Directory) return;
  if (const Status written = write_whole_file(run.env, run.cfg.batch_file, to_backslashes(batch), StreamMode::Text);
      !written)
    fatal_abort(ExitStatus::kFileFault, "Write error on \"%s\" -- %s", shown_path(run.env, run.cfg.batch_file).c_str(),
                written.message().c_str());
}

bool sends_issue(const Run& run) {
  return (run.cfg.message_flags & MSG_SEND_MASK) != 0 && run.st.output_accepted;
}

void send_to_next_coordinator(Run& run, BusyFlag* held) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  if (!sends_issue(run)) return;
  NetAddress dest = cfg.submit_address;
  if (!cfg.outbound_dir.empty()) {
    const std::string flow = or_abort(queue_in_outbound(run.env, cfg, dest, st.list_path, held));
    run.summary.issue.sent_by = "flow file " + shown_path(run.env, flow);
  } else if (!or_abort(open_message(run.env, cfg, run.messages, run.summary, dest, st.list_path))) {
    // The list is published, but the next coordinator will not get it: the
    // run must not end as if it had been sent.
    if (dest.zone == 0) dest.zone = cfg.own_address.zone;
    fatal_abort(ExitStatus::kFileFault, "Issue \"%s\" not sent to %s", shown_path(run.env, st.list_path).c_str(),
                format_zone_net_node(dest).c_str());
  } else {
    run.summary.issue.sent_by = "file-attach message " + std::to_string(run.messages.message_number) + ".MSG";
  }
  const NetAddress& to = cfg.submit_address;
  st.send_to_text = to.zone == cfg.own_address.zone ? format_net_node(to) : format_zone_net_node(to);
  run.summary.issue.sent_to = format_zone_net_node(to);
  run.out().printf("\nSending \"%s\" to %s\n", shown_path(run.env, st.list_path).c_str(), st.send_to_text.c_str());
}

}  // namespace

std::unique_ptr<BusyFlag> hold_issue_flag(Run& run) {
  const RunConfig& cfg = run.cfg;
  if (!makes_list(cfg.process_mode) || (cfg.message_flags & MSG_SEND_MASK) == 0 || cfg.outbound_dir.empty())
    return nullptr;
  return or_abort(
      hold_queue_node(run.env, cfg, cfg.submit_address, "nothing was changed; the next run does this week's work"));
}

std::unique_ptr<BusyFlag> hold_hatch_flag(Run& run, bool issue_flag_held) {
  if (!makes_list(run.cfg.process_mode)) return nullptr;
  return or_abort(hold_hatch_node(run.env, run.cfg, issue_flag_held, true,
                                  "nothing was changed; the next run does this week's work"));
}

void publish_list(Run& run, std::unique_ptr<BusyFlag> flag, std::unique_ptr<BusyFlag> hub_flag) {
  RunConfig& cfg = run.cfg;
  RunState& st = run.st;
  // The mailer's busy flag of the next coordinator's node is held from
  // before the run moved any upload (hold_issue_flag) until the issue is
  // queued: a mailer that keeps it past the wait stops the run with nothing
  // changed, and the next run does the week (an issue already published
  // would be found unchanged and never sent).
  if (flag && !sends_issue(run)) {
    or_abort(flag->release());
    flag.reset();
  }
  if (or_abort(compare_with_previous_output(run.env, cfg, st, st.list_path, st.outfile_ext)) == NewList::Unchanged) {
    if (hub_flag) or_abort(hub_flag->release());
    run.summary.issue.unchanged = true;
    if (flag) or_abort(flag->release());
    return;
  }
  run.summary.issue.published = true;
  run.summary.issue.list = st.list_path.substr(last_component(st.list_path));
  run.summary.issue.crc = st.list_crc;

  std::string batch = cfg.called_batch_file + " " + cfg.output_dir + "\\" + cfg.outfile_name + " ";
  PublishedFiles published;
  if (st.outfile_ext.empty()) {
    make_generic_products(run, batch, published);
  } else {
    batch += "no-diff ";
    published.list = st.list_path;
  }
  batch += day_digits(st);
  write_batch_file(run, std::move(batch));

  normalize_path(st.list_path);
  send_to_next_coordinator(run, flag.get());
  if (st.output_accepted) hatch_issue(run, published, hub_flag ? hub_flag.get() : flag.get());
  if (hub_flag) or_abort(hub_flag->release());
  if (flag) or_abort(flag->release());
}

}  // namespace vx
