// What one run did, line by line of its submission table, with the tally of
// the entries it accepted: the summary at the end of the run and the report
// page are made from it. The run owns one (Run::summary); the steps that
// decide an outcome write it there.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/entry_state.h"
#include "core/upload_decision.h"

namespace vx {

// One file that the search for a sub-segment took up: what became of it is
// decided where intake handles it and written here, and every account of
// the run (the summary, the messages' reasons, the report page, the
// history, --check) is made from this, never from printed text. New
// outcomes of a file (one left for a later run, one set aside unread) are
// further values of What.
struct SearchStep {
  enum What { PROCESSED, NOT_UNPACKED, NOT_APPLIED };
  What what = PROCESSED;
  int source = 0;                // SubmissionSource of the directory
  std::string file;              // the file processed, or the upload that failed (upper-cased)
  std::string disk_name;         // a file not used: its name as it lay on disk
  std::vector<std::string> via;  // how it was received: "ARC archive HUB500.A23", ...
  int week = -1;                 // a kept generation: 0 this week's, 1 last week's, 2 older
  Severity severity = Severity::kNone;  // PROCESSED: clean, entries refused, or rejected
  int refused = 0;               // entries refused (lines dropped)
  int entries = 0;               // entries accepted from it
  std::string reason;            // why it was rejected or not used, in a few words
  std::string told;              // a file not used: what the submitter was told of it, whole
};

struct WrittenMessage {
  unsigned number = 0;
  std::string to;
  std::string subject;
};

// The outcome of one line of the submission table.
struct TableOutcome {
  int kind = 0;
  int number = 0;
  std::string table_name;
  std::vector<SearchStep> steps;
  std::vector<std::string> notices;  // files passed over and why, as intake said
  std::vector<WrittenMessage> messages;  // the messages written to its submitter
  bool found_none = false;  // the search ended without a usable file
};

// A refused entry, or a fault that rejected its file.
struct RecordedFault {
  std::string file;
  long line_number = 0;
  std::string line;
  std::string message;
  Severity severity = Severity::kNone;
  bool file_rejected = false;
};

// Accepted entries counted by kind (an EntryKind value); for a report also
// by net ("zone:net"), by flag, and the systems reached over the Internet
// only.
struct EntryTally {
  int total = 0;
  int internet_only = 0;
  std::array<int, 13> by_kind{};
  std::map<std::pair<int, int>, int> by_net;
  std::map<std::string, int, std::less<>> flags;
  void add(const EntryTally& other);
};

// Where the entries being tallied stand: the zone and net of the line
// written last.
struct TallyPlace {
  int zone = 0;
  int net = 0;
};

// Collects the faults of one file with their line numbers.
class FaultRecorder final : public FaultSink {
 public:
  explicit FaultRecorder(std::string file) : file_(std::move(file)) {}
  void fault(long line_number, const std::string& line, const EntryFault& fault) override {
    faults.push_back({file_, line_number, line, fault.text, fault.severity, false});
  }
  std::vector<RecordedFault> faults;

 private:
  std::string file_;
};

// An entry added, removed or changed against last week's issue.
struct ListChange {
  enum Kind { ADDED, REMOVED, CHANGED };
  Kind kind = ADDED;
  int zone = 0, net = 0, node = 0, point = 0;
  std::string old_line;
  std::string new_line;
};

struct ListChanges {
  bool compared = false;  // last week's issue was there and was compared
  std::string previous;   // its path
  std::string failure;    // why a comparison begun could not be finished
  std::vector<ListChange> changes;
  std::size_t omitted = 0;  // changes beyond those kept
};

// A file of the issue hatched into a file echo.
struct HatchedFile {
  std::string file;  // as the host names it
  std::string area;
  std::string hub;   // zone:net/node
};

// Where the issue went: the files a processing run published and how it
// sent the issue on.
struct IssueRecord {
  bool published = false;         // a new issue was published
  bool unchanged = false;         // the list was the issue already published: nothing new
  std::string list;               // the issue's file name
  unsigned crc = 0;               // the CRC of its header line
  std::vector<std::string> made;  // "difference file NODEDIFF.077", "archive NODELIST.A77"
  std::string sent_to;            // the next coordinator's address; "" when not sent
  std::string sent_by;            // "flow file 00640001.FLO" or "file-attach message 5.MSG"
};

struct RunSummary {
  std::vector<TableOutcome> lines;
  // How the file that the search under way will find was received (an
  // archive unpacked, a difference file applied); taken by the next step.
  std::vector<std::string> pending_via;
  int pending_week = -1;
  EntryTally accepted;  // every entry accepted into the list (or checked and accepted)
  bool detailed = false;  // nets, flags and Internet-only entries counted too (a report)
  TallyPlace place;
  int entries_refused = 0;
  std::vector<RecordedFault> faults;
  std::vector<UploadDecision> upload_decisions;  // older uploads passed over, uploads left
  std::vector<WrittenMessage> messages;
  ListChanges changes;  // made only for a report
  std::vector<HatchedFile> hatched;
  IssueRecord issue;

  // The line whose search is under way, or null outside the walk.
  TableOutcome* current() { return in_walk && !lines.empty() ? &lines.back() : nullptr; }
  bool in_walk = false;
};

inline void EntryTally::add(const EntryTally& other) {
  total += other.total;
  internet_only += other.internet_only;
  for (std::size_t k = 0; k < by_kind.size(); ++k) by_kind[k] += other.by_kind[k];
  for (const auto& [k, v] : other.by_net) by_net[k] += v;
  for (const auto& [k, v] : other.flags) flags[k] += v;
}

}  // namespace vx
