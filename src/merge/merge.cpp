// The coordinator's segment merged into a copy of the newest distribution list.
//
// begin_merge copies the distribution list into the merged file up to the
// place of the own segment; the source processing then writes the segment's
// lines into the merged file; finish_merge copies the rest behind them.
#include "merge/merge.h"
#include "fileutil/shown_path.h"

#include <array>
#include <cstring>
#include <string>

#include "fileutil/paths.h"
#include "nodelist/entry_fields.h"
#include "nodelist/entry_kind.h"
#include "platform/env.h"
#include "core/entry_look.h"
#include "core/day_numbers.h"
#include "core/fatal.h"
#include "core/run_config.h"

namespace vx {

namespace {

constexpr int kLineSize = 160;  // a line is classified by its first 159 characters

// Reads the next distribution line into the held line: the whole line up to
// and including its line feed, however long, every byte as it is (a line is
// never split, so the tail of a long line cannot pass for a line of its own).
// False at the end of the list (and, while the own segment is searched, at a
// line that begins with the end-of-file byte); the list is closed then.
bool read_held_line(MergeState& m, bool stop_at_eof_mark = true) {
  m.held_line.clear();
  if (m.distribution) get_raw_line(*m.distribution, m.held_line);
  if (m.distribution && m.distribution->error()) m.distribution_failed = true;
  if (m.held_line.empty() || (stop_at_eof_mark && m.held_line[0] == 0x1A)) {
    if (m.distribution) m.distribution->close_read();
    m.distribution.reset();
    m.held_line.clear();
    return false;
  }
  return true;
}

void write_held_line(MergeState& m) { m.merged.stream().emit(m.held_line); }

// Kind and number of the held line, split from a copy so the held text stays
// as read.
void classify_held_line(const RunConfig& cfg, const MergeState& m, int& kind, int& number) {
  char copy[kLineSize + 8];
  std::size_t n = std::min(m.held_line.size(), static_cast<std::size_t>(kLineSize - 1));
  std::memcpy(copy, m.held_line.data(), n);
  copy[n] = '\0';
  kind = ENTRY_INVALID;
  number = 0;
  EntryFields fields;
  // Only the kind and number count: a faulty line is placed by what the
  // checks that ran found. One line now and then: the portable split.
  static_cast<void>(split_entry(cfg, CpuLevel::Baseline, copy, fields, kind, number));
}

// Opens the newest distribution list among this issue and the two before it.
Result<bool> open_distribution(Env& env, const std::array<std::string, 4>& day_numbers, MergeState& m) {
  for (int k = 0; k < 3; ++k) {
    m.list_name = replace_extension(m.list_name, day_numbers[static_cast<std::size_t>(k)]);
    Status opened;
    m.distribution = env.open(m.list_name, Access::Read, StreamMode::Binary, opened);
    if (m.distribution) return true;
    // One that is there but cannot be read must not make way for an older one.
    const Result<EntryType> there = look_at(env, m.list_name);
    if (!there.ok()) return there.status();
    if (there.value() != EntryType::None)
      return fault(ExitStatus::kFileFault, "Unable to open %s for input -- %s", shown_path(env, m.list_name).c_str(),
                   opened.message().c_str());
  }
  m.list_name = replace_extension(m.list_name, "");
  Console err(env.err());
  err.printf("Unable to find distribution file \"%s\"\n", shown_path(env, m.list_name).c_str());
  err.puts("  less than 3 weeks old.  Processing continues without merging.\n");
  return false;
}

void write_local_header(Env& env, MergeState& m) {
  LocalTime t = env.local_time(env.now());
  m.merged.stream().emitf(";A Local NODELIST update for %s, %s %d, %d\r\n", weekday_names[t.wday],
                          month_names[t.mon], t.mday, t.year);
}

// Brings the current address up to date with a line of address part p.
void update_current_address(Console err, MergeState& m, int part, int number) {
  if (part == 0) {
    m.current[0] = number;
    if (m.target[0] == 0) {
      m.target[0] = number;
      err.printf("WARNING - Your Zone is unknown, assuming Zone %d for merge\n", number);
    }
    part = 1;
  }
  if (part == 1) {
    m.current[1] = number;
    m.current[2] = 0;
  } else if (part == 2) {
    m.current[2] = number;
  }
}

// Drops the own segment's old lines after its head line has been found.
void drop_old_segment(const RunConfig& cfg, MergeState& m, int head_kind) {
  const int make_kind = cfg.make_kind;
  if (make_kind == ENTRY_NODE) {
    read_held_line(m);
    return;
  }
  if (head_kind < make_kind) return;  // the head stays, written after the segment
  while (read_held_line(m)) {
    int kind = ENTRY_INVALID, number = 0;
    classify_held_line(cfg, m, kind, number);
    if (kind <= make_kind) return;  // held: it follows the segment
  }
}

}  // namespace

Result<Stream*> begin_merge(Env& env, const RunConfig& cfg, const std::array<std::string, 4>& day_numbers,
                            MergeState& m) {
  if (cfg.merge_list.empty()) return nullptr;
  if (cfg.own_address.net == 0) {
    Console(env.err()).puts("WARNING - Your Net or Region number is unknown, Merge cancled\n");
    return nullptr;
  }
  m.list_name = cfg.merge_list;
  const Result<bool> found = open_distribution(env, day_numbers, m);
  if (!found.ok()) return found.status();
  if (!found.value()) return nullptr;

  // The merged copy is written under a temporary name and takes its final
  // name only when it is complete, so a run that ends early never leaves a
  // cut-off list in place of an earlier good one.
  m.list_name = replace_extension(m.list_name, "999");
  if (const Status made = m.merged.open(env, m.list_name, StreamMode::Binary); !made)
    return fault(ExitStatus::kFileFault, "Unable to create \"%s\" -- %s", shown_path(env, m.list_name).c_str(),
                 made.message().c_str());

  read_held_line(m);  // the distribution's own header line is dropped
  write_local_header(env, m);

  const int segment_part = level_of_kind(cfg.make_kind);
  m.current[0] = m.target[0] = cfg.own_address.zone;
  m.current[1] = m.target[1] = cfg.own_address.net;
  if (segment_part >= 0 && segment_part < 4) m.current[segment_part] = m.target[segment_part] = cfg.make_number;
  m.matched_depth = -1;

  while (m.distribution && read_held_line(m)) {
    int kind = ENTRY_INVALID, number = 0;
    classify_held_line(cfg, m, kind, number);
    const int part = level_of_kind(kind);
    if (part <= m.matched_depth) return m.merged.get();  // the segment goes before this line
    if (part > segment_part) {
      write_held_line(m);
      continue;
    }
    update_current_address(Console(env.err()), m, part, number);
    while (m.matched_depth < part && m.current[m.matched_depth + 1] == m.target[m.matched_depth + 1]) {
      ++m.matched_depth;
    }
    if (m.matched_depth == segment_part) {
      drop_old_segment(cfg, m, kind);
      return m.merged.get();
    }
    write_held_line(m);
  }
  return m.merged.get();  // the list ended: the segment goes at the end
}

Status finish_merge(Env& env, MergeState& m) {
  if (!m.merged.is_open()) return Status();
  while (m.distribution) {
    write_held_line(m);
    read_held_line(m, false);
  }
  // The distribution list must have been read to its end.
  const Status placed = m.distribution_failed ? Status::io_error("the distribution list could not be read to its end")
                                              : m.merged.put_in_place(true);
  if (!placed) {
    m.merged.abandon();
    return fault(ExitStatus::kFileFault, "Unable to create \"%s\" -- %s", shown_path(env, m.list_name).c_str(),
                 placed.message().c_str());
  }
  return Status();
}

}  // namespace vx
