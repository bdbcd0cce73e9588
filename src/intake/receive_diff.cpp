#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileutil/shown_path.h"
#include "fileutil/paths.h"
#include "fileutil/staged_file.h"
#include "intake/apply_diff.h"
#include "intake/changed_upload.h"
#include "intake/receive.h"
#include "intake/receive_steps.h"
#include "intake/unusable_upload.h"
#include "intake/upload_choice.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_context.h"

namespace vx {

namespace {

bool same_path(const std::string& a, const std::string& b) {
  std::string ua = a;
  std::string ub = b;
  return normalize_path(ua) == normalize_path(ub);
}

// True when the two files hold the same bytes.
bool same_bytes(Env& env, const std::string& a, const std::string& b) {
  // Files that cannot be read are not known to be the same.
  Status why_a, why_b;
  if (env.file_size(a, why_a) != env.file_size(b, why_b)) return false;
  std::unique_ptr<Stream> sa = env.open(a, Access::Read, StreamMode::Binary, why_a);
  std::unique_ptr<Stream> sb = env.open(b, Access::Read, StreamMode::Binary, why_b);
  if (!sa || !sb) return false;
  for (;;) {
    int ca = sa->getc();
    if (ca != sb->getc()) return false;
    if (ca < 0) return true;
  }
}

// True when a kept copy of an earlier issue of the sub-segment (update or
// master directory, N1 or N2) holds exactly the bytes of the rebuilt file:
// the update was taken in a week or two ago, and the difference file is a
// leftover of a run that stopped after putting its result in place. (A
// result equal to this issue's copy N0 is harmless: it says the same.)
Result<bool> result_already_kept(Env& env, const RunConfig& cfg, const RunState& st, const std::string& rebuilt,
                                 const std::string& base) {
  for (const std::string* dir : {&cfg.update_dir, &cfg.master_dir}) {
    if (dir->empty()) continue;
    for (int k = 1; k < 3; ++k) {
      std::string kept = build_path("", *dir, base, st.day_numbers[k]);
      to_backslashes(kept);
      Result<EntryType> there = look_at(env, kept);
      if (!there.ok()) return there.status();
      if (*there == EntryType::File && same_bytes(env, rebuilt, kept)) return true;
    }
  }
  return false;
}

enum class Applied { No, Yes, Before };

// What the kept issues gave: whether one was applied, and the worst
// severity of the uploads set aside while the bases were looked for.
struct ApplyOutcome {
  Applied applied = Applied::No;
  Severity set_aside = Severity::kNone;
};

// What the kept issues tried as the base gave: each issue's name with its
// fault.
struct BasesTried {
  std::vector<std::pair<std::string, DiffFault>> tried;
};

// Why the difference file fits no kept issue, in a few words.
std::string not_applied_reason(const RunState& st, const std::string& base, const BasesTried& bases) {
  // A base that began with the reference line says most: the fault came
  // later, in the commands or the rebuilt file.
  for (const auto& [name, fault] : bases.tried)
    if (fault.kind != DiffFault::NO_REFERENCE) return diff_fault_text(fault, name);
  std::string names;
  for (const auto& [name, fault] : bases.tried)
    if (names.find(name) == std::string::npos) names += (names.empty() ? "" : ", ") + name;
  if (!names.empty()) return "No kept issue begins with its first line (tried " + names + ")";
  std::string looked;
  for (int k = 0; k < 3; ++k)
    looked += (k == 0 ? "" : ", ") + upper_file_name(replace_extension(base, st.day_numbers[static_cast<std::size_t>(k)]));
  return "No kept issue to apply it to (looked for " + looked + ")";
}

// Tries the kept issues N0, N1, N2 (update copy before master copy) as the
// base of the difference file.
Result<ApplyOutcome> apply_to_kept_issues(Run& run, const std::string& diff_path, const std::string& base,
                                          StagedFile& result, int& used_issue, BasesTried& bases) {
  ApplyOutcome outcome;
  for (int k = 0; k < 3; ++k) {
    const std::string issue = replace_extension(base, run.st.day_numbers[k]);
    int stage = SOURCE_MAILFILES;
    for (;;) {
      std::unique_ptr<Stream> input;
      std::string base_path;
      Result<SubmissionSearch> found = find_submission(run, input, issue, base_path, stage, false);
      if (!found.ok()) return found.status();
      outcome.set_aside = worse(outcome.set_aside, found->set_aside);
      const int source = found->source;
      // A base that is there but cannot be read is this host's fault.
      if (source == SOURCE_ERROR)
        return fault(ExitStatus::kFileFault, "Unable to open %s for input", shown_path(run.env, base_path).c_str());
      if (source == SOURCE_NONE) break;
      stage = source;
      // Never write the new file over the issue it is made from.
      if (same_path(base_path, result.final_path())) continue;
      DiffFault diff_fault;
      Result<bool> verified = apply_difference_into(run.env, std::move(input), diff_path, result, &diff_fault);
      if (!verified.ok()) return verified.status();
      if (*verified) {
        used_issue = k;
        Result<bool> before = result_already_kept(run.env, run.cfg, run.st, result.temp_path(), base);
        if (!before.ok()) return before.status();
        outcome.applied = *before ? Applied::Before : Applied::Yes;
        return outcome;
      }
      bases.tried.emplace_back(upper_file_name(base_path), diff_fault);
    }
  }
  return outcome;
}

// The difference file whose result is in place (issue: the kept issue it
// was applied to), or was applied before (issue -1), is removed.
Status finish_applied(Run& run, StagedFile& result, const std::string& diff_path, int issue) {
  result.abandon();
  if (issue < 0) {
    run.out().printf("Difference file \"%s\" was applied before: removed\n", shown_path(run.env, diff_path).c_str());
    note_notice(run.summary,
                "Difference file \"" + diff_path.substr(last_component(diff_path)) + "\" was applied before: removed");
  }
  const std::string name = shown_name(run.env, diff_path);  // as on disk, before it goes
  if (Status removed = remove_used_upload(run.env, diff_path); !removed.ok()) return removed;
  if (issue >= 0) {
    note_received_via(run.summary, kViaDifferenceFile + name + " on issue " +
                                       run.st.day_numbers[static_cast<std::size_t>(issue)]);
  }
  return Status();
}

}  // namespace

// The rebuilt file is written under a temporary name, verified, renamed
// into place, and only then is the difference file removed. A run stopped
// before the rename leaves the difference file and no result (the next run
// starts again); one stopped after it leaves both, and the result, which
// sorts before the difference file, is taken first. A difference file met
// again in a later week, after its result has been filed, rebuilds a file
// equal to the kept copy of an earlier issue: it is removed without being
// applied a second time, so it can never win over a newer upload.
Result<Severity> apply_received_difference(Run& run, const std::string& dir, const std::string& diff_path,
                                           const std::string& base) {
  run.out().printf("Attempting to apply difference file \"%s\"\n", shown_path(run.env, diff_path).c_str());
  StagedFile result(run.env, build_path("", dir, base, run.st.day_numbers[0]));
  // A usable file of the result's name would have been found before the
  // difference file; one that is there now is left alone for its name (a
  // letter-case twin), or is a directory. Writing the result would replace
  // it, so the difference file counts as not applicable.
  Result<EntryType> there = look_at(run.env, result.final_path());
  if (!there.ok()) return there.status();
  const bool name_taken = *there != EntryType::None;
  int issue = 0;
  BasesTried bases;
  const Result<FileStatus> before = status_at(run.env, diff_path);
  if (!before.ok()) return before.status();
  Result<ApplyOutcome> tried = name_taken ? Result<ApplyOutcome>(ApplyOutcome{})
                                          : apply_to_kept_issues(run, diff_path, base, result, issue, bases);
  if (!tried.ok()) return tried.status();
  const Applied applied = tried->applied;
  // What a difference file still being written rebuilt, or failed to, says
  // nothing of what its sender sent: nothing is put in place.
  if (!name_taken) {
    if (Status same = check_upload_unchanged(run.env, run.summary, diff_path, before.value()); !same.ok()) {
      result.abandon();
      return same;
    }
  }
  if (applied == Applied::Yes) {
    if (const Status placed = result.put_in_place(false); !placed)
      return fault(ExitStatus::kFileFault, "Unable to rename %s to %s -- %s",
                   shown_path(run.env, result.temp_path()).c_str(), shown_path(run.env, result.final_path()).c_str(),
                   placed.message().c_str());
  }
  if (applied != Applied::No) {
    if (Status used = finish_applied(run, result, diff_path, applied == Applied::Yes ? issue : -1); !used.ok())
      return used;
    return tried->set_aside;
  }
  const std::string reason =
      name_taken ? "Another file here has the name of the file it rebuilds, " + upper_file_name(result.final_path())
                 : not_applied_reason(run.st, base, bases);
  run.out().printf("Unable to apply difference file \"%s\".  %s.\n", shown_path(run.env, diff_path).c_str(),
                   reason.c_str());
  set_current_file_name(run.st, run.env, diff_path);
  note_unusable(run.summary, run.env, run.cfg, SearchStep::NOT_APPLIED, dir, diff_path, reason,
                "Unable to apply difference file \"" + diff_path.substr(last_component(diff_path)) + "\".  " + reason + ".");
  if (Status told = send_failure_notice(run, "apply difference file", "Please submit your full update file.",
                                        reason + ".");
      !told.ok())
    return told;
  if (Status kept = set_aside_upload(run.env, run.cfg, run.st.day_numbers[0], diff_path, UploadFault::Submitter);
      !kept.ok())
    return kept;
  return Severity::kRejected;
}

}  // namespace vx
