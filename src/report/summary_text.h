// The summary at the end of a run: one line per line of the submission
// table, then the totals.
#pragma once

#include <string>
#include <vector>

#include "core/run_summary.h"

namespace vx {
class Env;
struct RunConfig;

// What happened to one table line, after "Hub       500 -- ".
std::string outcome_text(const TableOutcome& outcome, bool processing);

// The line's outcome in one word: "sent" (an update was received and
// taken), "refused" (an update was rejected or could not be used),
// "unchanged" (the kept copy was taken) or "missing" (nothing was found).
const char* outcome_word(const TableOutcome& outcome);

// The kinds of the tally by their published words ("Node" for an ordinary
// node, and for kinds published as one), in list order, with their counts.
std::vector<std::pair<std::string, int>> kinds_in_order(const EntryTally& tally,
                                                        const RunConfig& cfg);

// The lines of the summary block, each without its line feed.
std::vector<std::string> summary_lines(const RunConfig& cfg, const RunSummary& summary);

// Prints the block on the standard output of env (and so into the log).
void print_summary(Env& env, const RunConfig& cfg, const RunSummary& summary);

}  // namespace vx
