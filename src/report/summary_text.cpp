/*
 * Puts the record of a run into words, for the console and for the HTML report alike. Each search
 * step becomes a phrase, the phrases of a submitter are joined into one outcome text, and a single
 * word is chosen separately from the same steps. The text returned is plain, so a caller writing
 * HTML has to escape it.
 */
#include "report/summary_text.h"

#include <cstdio>

#include "core/run_config.h"
#include "platform/env.h"
#include "core/submission_source.h"
#include "nodelist/entry_kind.h"
#include "report/hatch_text.h"

namespace vx {

namespace {

// A source that is none of the three named ones counts as the master directory.
const char* directory_name(int source) {
  switch (source) {
    case SOURCE_UPLOADS: return "uploads";
    case SOURCE_MAILFILES: return "mail files";
    case SOURCE_UPDATE: return "update directory";
    default: return "master directory";
  }
}

// A master copy older than two weeks, or of an unknown week, gets no age, and the sentence still
// reads well without it.
const char* week_text(int week) {
  switch (week) {
    case 0: return " of this week";
    case 1: return " of last week";
    case 2: return " of two weeks ago";
    default: return "";
  }
}

std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "ARC archive HUB500.A23, difference file ..." or "plain file".
std::string how_received(const SearchStep& step) {
  // An empty via means that the file came as it was, with no archive or difference file on the
  // way.
  if (step.via.empty()) return "plain file";
  std::string text;
  for (const std::string& via : step.via) text += (text.empty() ? "" : ", ") + via;
  return text;
}

bool received(int source) { return source == SOURCE_UPLOADS || source == SOURCE_MAILFILES; }

// What became of the file is settled before where it came from: a step that was not unpacked or
// not applied has a reason but no entries to count, and returns at once.
std::string step_text(const SearchStep& step) {
  const std::string where = directory_name(step.source);
  if (step.what == SearchStep::NOT_UNPACKED)
    return step.file + " (" + where + ") not unpacked: " + step.reason;
  if (step.what == SearchStep::NOT_APPLIED)
    return "difference file " + step.file + " (" + where + ") not applied: " + step.reason;

  std::string text;
  if (received(step.source)) {
    text = step.file + " (" + how_received(step) + ", " + where + ")";
  } else if (step.source == SOURCE_UPDATE) {
    text = step.file + " (checked earlier, update directory)";
  } else {
    text = "master copy " + step.file + week_text(step.week);
  }
  // Returns before "received" is put in front, so a rejected file reads "HUB500.TXT (plain file,
  // uploads) rejected: ..." and an accepted one "received HUB500.TXT (plain file, uploads); 2
  // entries refused". Master copies never get the word, as nobody sent them this time.
  if (step.severity == Severity::kRejected) return text + " rejected: " + step.reason;
  if (received(step.source) || step.source == SOURCE_UPDATE) text = "received " + text;
  if (step.refused > 0) text += "; " + plural(step.refused, "entry refused", "entries refused");
  return text;
}

}  // namespace

std::string outcome_text(const TableOutcome& outcome, bool processing) {
  std::string text;
  for (const SearchStep& step : outcome.steps) text += (text.empty() ? "" : "; ") + step_text(step);
  // The closing words depend on whether anything stands before them: with no steps a processing
  // run gives "no file found", after a rejected upload it gives "; no other file found".
  if (outcome.found_none || outcome.steps.empty())
    text += text.empty() ? (processing ? "no file found" : "nothing received")
                         : (processing ? "; no other file found" : "; nothing else received");
  return text;
}

// One accepted file from anywhere but the master directory settles it as "sent", even after
// rejected ones. Otherwise a refusal outweighs the master copy: a rejected upload followed by last
// week's copy is "refused", not "unchanged".
const char* outcome_word(const TableOutcome& outcome) {
  bool refused = false;
  bool unchanged = false;
  for (const SearchStep& step : outcome.steps) {
    if (step.what != SearchStep::PROCESSED || step.severity == Severity::kRejected) {
      refused = true;
    } else if (step.source == SOURCE_MASTER) {
      unchanged = true;
    } else {
      return "sent";
    }
  }
  return refused ? "refused" : unchanged ? "unchanged" : "missing";
}

// Adds up the counts by label, then lists the labels of kOrder first and the others after them in
// alphabetical order. Hub 2, an unnamed kind 30, Zone 1 and an unlisted Xyz 4 come out as Zone 1,
// Hub 2, Node 30, Xyz 4.
std::vector<std::pair<std::string, int>> kinds_in_order(const EntryTally& tally,
                                                        const RunConfig& cfg) {
  static const char* const kOrder[] = {"Zone", "Region", "Host", "Hub",   "Node",
                                       "Pvt",  "Hold",   "Down", "Ogate", "Point"};
  std::map<std::string, int> by_label;
  for (std::size_t kind = 0; kind < tally.by_kind.size(); ++kind) {
    if (tally.by_kind[kind] == 0) continue;
    std::string label(cfg.kind_name(static_cast<int>(kind)));
    // Entries without a keyword are ordinary nodes; adding with += lets them share a total with
    // any kind that is itself named "Node".
    if (label.empty()) label = "Node";
    by_label[label] += tally.by_kind[kind];
  }
  std::vector<std::pair<std::string, int>> kinds;
  for (const char* word : kOrder) {
    auto it = by_label.find(word);
    if (it == by_label.end()) continue;
    // The pair is copied before the erase, which makes the iterator invalid. Erasing leaves in the
    // map just the labels that kOrder lacks, for the loop below.
    kinds.emplace_back(*it);
    by_label.erase(it);
  }
  for (const auto& entry : by_label) kinds.push_back(entry);
  return kinds;
}

std::vector<std::string> summary_lines(const RunConfig& cfg, const RunSummary& summary) {
  const bool processing = makes_list(cfg.process_mode);
  std::vector<std::string> lines;
  lines.push_back("Summary of the run:");
  for (const TableOutcome& outcome : summary.lines) {
    const char* name = outcome.kind >= 0 && outcome.kind <= 5 ? list_type_names[outcome.kind] : "";
    char head[64];
    // Pads the name to 8 and the number to 5 places so that the texts line up: "Network", 123
    // gives "Network   123 -- ".
    std::snprintf(head, sizeof head, "%-8s%5d -- ", name, outcome.number);
    lines.push_back(head + outcome_text(outcome, processing));
  }
  const EntryTally& tally = summary.accepted;
  std::string entries = (processing ? "Entries in the list: " : "Entries accepted: ") +
                        std::to_string(tally.total);
  std::string kinds;
  for (const auto& [label, count] : kinds_in_order(tally, cfg))
    kinds += (kinds.empty() ? "" : ", ") + label + " " + std::to_string(count);
  if (!kinds.empty()) entries += " -- " + kinds;
  lines.push_back(entries);
  lines.push_back("Entries refused: " + std::to_string(summary.entries_refused));
  lines.push_back("Messages written: " + std::to_string(summary.messages.size()));
  for (std::string& line : hatch_summary_lines(summary)) lines.push_back(std::move(line));
  return lines;
}

// The empty line sets the summary off from the output before it.
void print_summary(Env& env, const RunConfig& cfg, const RunSummary& summary) {
  Console out(env.out());
  out.puts("\n");
  for (const std::string& line : summary_lines(cfg, summary)) out.puts(line + "\n");
}

}  // namespace vx
