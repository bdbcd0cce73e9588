#include "intake/receive.h"
#include "core/keywords.h"

#include <optional>
#include <string>
#include <vector>

#include "fileutil/dir_scan.h"
#include "fileutil/paths.h"
#include "fileutil/shown_path.h"
#include "intake/changed_upload.h"
#include "intake/receive_steps.h"
#include "intake/unusable_upload.h"
#include "intake/upload_choice.h"
#include "msg/messages.h"
#include "platform/archive_format.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/entry_look.h"
#include "core/fatal.h"
#include "core/run_context.h"

namespace vx {

namespace {

// Archives and difference files handled in one search at most. Each one is
// removed or set aside once handled, so a directory runs out of them long
// before; the limit only stops archives that keep bringing each other back
// (or one that cannot be moved): the file found then is opened as it is, and
// is rejected as a segment like any other unreadable file.
constexpr int kMaxConversions = 64;

std::string upper_text(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = ascii_upper(c);
  return u;
}

// A name that the program's path form cannot address, or not address
// unambiguously: one holding a separator, a drive colon or a control
// character; one whose path would be cut at 255 characters; one that
// differs from another file of the directory only in letter case.
bool name_unusable(const std::string& dir, const std::string& name,
                   const std::vector<std::string>& names, std::size_t index) {
  if (has_unaddressable_byte(name)) return true;
  bool separator = !dir.empty() && dir.back() != '\\' && dir.back() != '/';
  if (build_path("", dir, name, "").size() != dir.size() + (separator ? 1 : 0) + name.size()) {
    return true;
  }
  std::string key = upper_text(name);
  if (index > 0 && upper_text(names[index - 1]) == key) return true;
  if (index + 1 < names.size() && upper_text(names[index + 1]) == key) return true;
  return false;
}

std::string printable(const std::string& s) {
  std::string p = s;
  for (char& c : p) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return p;
}

// A file the run may take: a plain file under its only name. A symbolic
// link, a second name of a file elsewhere (a hard link) or a device is left
// alone, with a line on the console. Its status is left in st.
Result<bool> plain_single_file(Env& env, RunSummary& summary, const std::string& path, FileStatus& st) {
  const Result<FileStatus> looked = status_at(env, path);
  if (!looked.ok()) return looked.status();
  st = *looked;
  if (!st.exists) return false;
  const char* what = st.symlink ? "a symbolic link" : !st.regular ? "not a plain file"
                     : st.links > 1                     ? "a link to a file elsewhere"
                                                        : nullptr;
  if (what == nullptr) return true;
  Console(env.err()).printf("Ignoring \"%s\": %s\n", printable(shown_path(env, path)).c_str(), what);
  note_notice(summary, "Ignoring \"" + printable(path.substr(last_component(path))) + "\": " + what);
  return false;
}

// The usable files of dir, in sorted order, that match pattern.
Result<std::vector<UploadCandidate>> usable_matches(Env& env, RunSummary& summary, const std::string& dir,
                                                    const std::string& pattern) {
  DirScan scan;
  std::vector<UploadCandidate> found;
  const std::string* first = scan_first(env, scan, dir, pattern);
  // A directory that cannot be read is not an empty one: its updates would
  // be passed over and the old data published as if nothing had come.
  if (scan.failed)
    return fault(ExitStatus::kFileFault, "Unable to read directory \"%s\" -- %s", shown_path(env, dir).c_str(),
                 scan.error.c_str());
  if (first != nullptr) {
    const std::vector<std::string>& names = scan.names;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!name_unusable(dir, names[i], names, i)) {
        UploadCandidate c{names[i], {}};
        Result<bool> plain = plain_single_file(env, summary, build_path("", dir, names[i], ""), c.status);
        if (!plain.ok()) return plain.status();
        if (*plain) found.push_back(std::move(c));
        continue;
      }
      Console(env.err()).printf("Ignoring \"%s\" in \"%s\": its name cannot be handled\n",
                                printable(names[i]).c_str(), shown_path(env, dir).c_str());
      note_notice(summary, "Ignoring \"" + printable(names[i]) + "\": its name cannot be handled");
    }
  }
  scan_end(scan);
  return found;
}

// Of several uploads for one sub-segment the newest is taken: the others
// are older submissions of the same data, filed as bad (removed where no
// bad-file directory is set) so that no later week takes one of them.
// Gives the name taken, or "" when that one changed moments before the run
// (settle) and is left where it lies for the next run. The files that an
// archive or a difference file of this run gave (made) came at one moment
// and are whole: the first of them in name order is taken.
Result<std::string> choose_upload(Run& run, const std::string& dir, std::vector<UploadCandidate>& found, bool made,
                                  bool settle) {
  const std::size_t taken = made ? 0 : static_cast<std::size_t>(newest_upload(found));
  const UploadCandidate& newest = found[taken];
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i == taken) continue;
    std::string path = build_path("", dir, found[i].name, "");
    to_backslashes(path);
    run.out().printf(made ? "Passing over \"%s\": \"%s\" is taken from the same upload\n"
                          : "Passing over \"%s\": \"%s\" is a newer upload of the same file\n",
                     shown_path(run.env, path).c_str(), printable(newest.name).c_str());
    run.summary.upload_decisions.push_back({UploadDecision::SUPERSEDED, upper_file_name(path), upper_text(newest.name), 0});
    note_notice(run.summary, "Passing over \"" + printable(found[i].name) + "\": \"" + printable(newest.name) +
                                 (made ? "\" is taken from the same upload" : "\" is a newer upload of the same file"));
    if (run.cfg.badfiles_dir.empty()) {
      if (Status removed = remove_used_upload(run.env, path); !removed.ok()) return removed;
    } else {
      if (Status filed = file_as_bad(run.env, run.cfg, run.st.day_numbers[0], path, upper_file_name(path)); !filed.ok())
        return filed;
    }
  }
  const long long age = settle ? unsettled_age(newest.status, run.env.now()) : -1;
  if (age < 0) return newest.name;
  std::string path = build_path("", dir, newest.name, "");
  to_backslashes(path);
  run.out().printf("Leaving \"%s\" for the next run: it changed %lld seconds ago and may not be whole yet\n",
                   shown_path(run.env, path).c_str(), age);
  run.summary.upload_decisions.push_back({UploadDecision::LEFT_UNSETTLED, upper_file_name(path), {}, age});
  note_notice(run.summary, "Leaving \"" + printable(newest.name) + "\" for the next run: it changed " +
                               std::to_string(age) + " seconds ago and may not be whole yet");
  return std::string();
}

// The status, as the directory was read, of the candidate named name.
const FileStatus& chosen_status(const std::vector<UploadCandidate>& found, const std::string& name) {
  for (const UploadCandidate& c : found)
    if (c.name == name) return c.status;
  return found.front().status;
}

// Opens the found file; its name part is upper-cased and becomes
// current_file_name.
Result<Found> open_found(Env& env, RunState& st, std::unique_ptr<Stream>& input, std::string& found_path,
                         FileStatus& status) {
  // As it stood before it was opened, for the look after it is read.
  const Result<FileStatus> looked = status_at(env, found_path);
  if (!looked.ok()) return looked.status();
  status = *looked;
  Status opened;
  input = env.open(found_path, Access::Read, StreamMode::Text, opened);
  if (!input) {
    // A file that is there but cannot be opened is not a missing one.
    Result<EntryType> there = look_at(env, found_path);
    if (!there.ok()) return there.status();
    if (*there != EntryType::None)
      return fault(ExitStatus::kFileFault, "Unable to open %s for input -- %s", shown_path(env, found_path).c_str(),
                   opened.message().c_str());
    return Found::Gone;
  }
  std::size_t pos = last_component(found_path);
  std::string name = found_path.substr(pos);
  normalize_path(name);
  found_path.replace(pos, std::string::npos, name);
  st.current_file_name = name;
  st.current_file_shown = shown_name(env, found_path);
  return Found::Opened;
}

// The search's outcome once the file found is opened (or gone).
Result<DirectorySearch> opened_search(Env& env, RunState& st, std::unique_ptr<Stream>& input, std::string& found_path,
                                      Severity set_aside) {
  FileStatus status;
  Result<Found> opened = open_found(env, st, input, found_path, status);
  if (!opened.ok()) return opened.status();
  return DirectorySearch{*opened, set_aside, status};
}

// Unpacks the upload at found_path (named name) when it is an archive, or
// applies it when it is a difference file: the severity of the upload then
// (2 when it was set aside), or none when it is to be opened as it is.
// before, when given, is its status as the directory was read.
Result<std::optional<Severity>> convert_upload(Run& run, const std::string& dir, const std::string& found_path,
                                               const std::string& base, const std::string& name,
                                               const FileStatus* before) {
  // An archive is known by its first bytes whatever its name (ZIP), or
  // by the first letter of its extension (ARC); a file whose first
  // bytes cannot be read here is not taken for a list.
  std::string head;
  const Status read = run.env.read_head(found_path, kArchiveHeadBytes, head);
  if (!read)
    return fault(ExitStatus::kFileFault, "Unable to read %s -- %s", shown_path(run.env, found_path).c_str(),
                 read.message().c_str());
  // Its kind is told by what was read: a file still being written is
  // not taken for what it seemed.
  if (before != nullptr) {
    if (Status same = check_upload_unchanged(run.env, run.summary, found_path, *before); !same.ok()) return same;
  }
  std::string found_ext;
  get_extension(&found_ext, name);
  Result<Severity> done = Severity::kNone;
  if (const ArchiveFormat* format = received_format(run.env.archive_formats(), head, found_ext)) {
    done = unpack_received_archive(run, *format, dir, found_path, base);
  } else if (!found_ext.empty() && ascii_upper(found_ext[0]) == 'D') {
    done = apply_received_difference(run, dir, found_path, base);
  } else {
    return std::optional<Severity>();
  }
  if (!done.ok()) return done.status();
  return std::optional<Severity>(*done);
}

}  // namespace

std::string upper_file_name(const std::string& path) {
  std::string name = path.substr(last_component(path));
  normalize_path(name);
  return name;
}

void set_current_file_name(RunState& st, Env& env, const std::string& path) {
  st.current_file_name = upper_file_name(path);
  st.current_file_shown = shown_name(env, path);
}

void note_received_via(RunSummary& summary, const std::string& what) {
  if (summary.current() != nullptr) summary.pending_via.push_back(what);
}

void note_notice(RunSummary& summary, const std::string& notice) {
  if (TableOutcome* outcome = summary.current()) outcome->notices.push_back(notice);
}

void note_unusable(RunSummary& summary, Env& env, const RunConfig& cfg, SearchStep::What what,
                   const std::string& dir, const std::string& path, const std::string& reason,
                   const std::string& told) {
  TableOutcome* outcome = summary.current();
  if (outcome == nullptr) return;
  SearchStep step;
  step.what = what;
  std::string a = dir;
  std::string b = cfg.uploads_dir;
  step.source = normalize_path(a) == normalize_path(b) ? SOURCE_UPLOADS : SOURCE_MAILFILES;
  step.file = shown_name(env, path);  // as on disk
  step.disk_name = path.substr(last_component(path));
  step.told = told;
  step.via = std::move(summary.pending_via);
  summary.pending_via.clear();
  step.severity = Severity::kRejected;
  step.reason = reason;
  outcome->steps.push_back(std::move(step));
}

Status send_failure_notice(Run& run, const char* failure, const char* request, const std::string& why) {
  Result<Stream*> opened = open_message(run.env, run.cfg, run.messages, run.st.notify_address,
                                        run.st.current_file_name, run.st.notify_flags);
  if (!opened.ok()) return opened.status();
  Stream* message = opened.value();
  if (message == nullptr) return Status();
  message->emitf("Unable to %s \"%s\".  ", failure, run.st.shown_file().c_str());
  message->emit(request);
  if (!why.empty()) {
    message->emit("\r\n");
    message->emit(why);
    message->emit("\r\n");
  }
  return close_message(run.env, run.messages, run.summary, Severity::kRefused);
}

Status clear_receiving_scratch(Env& env, const RunConfig& cfg) {
  for (const std::string* dir : {&cfg.uploads_dir, &cfg.mailfiles_dir}) {
    if (dir->empty()) continue;
    std::vector<std::string> finished;
    const Status cleared = env.clear_unpack_scratch(*dir, &finished);
    // Said even when the clearing fails after it: those files are there now.
    for (const std::string& name : finished) {
      std::string path = build_path("", *dir, name, "");
      to_backslashes(path);
      Console(env.out()).printf("Finishing the unpacking of \"%s\" left by a run that was stopped\n",
                                printable(shown_path(env, path)).c_str());
    }
    if (!cleared)
      return fault(ExitStatus::kFileFault, "Unable to clear the unpacking left in \"%s\" -- %s",
                   shown_path(env, *dir).c_str(), cleared.message().c_str());
  }
  return Status();
}

Result<DirectorySearch> find_in_directory(Run& run, std::unique_ptr<Stream>& input, const std::string& dir,
                                          std::string& found_path, const std::string& base, const std::string& ext,
                                          bool kept_directory, bool settle) {
  if (dir.empty()) return DirectorySearch{};
  if (kept_directory && ext.empty()) {
    for (int k = 0; k < 3; ++k) {
      std::string path = build_path("", dir, base, run.st.day_numbers[k]);
      to_backslashes(path);
      // Looked at through its status, which tells a file that is not there
      // from one that cannot be looked at (an older issue must not stand in
      // for a newer one that this host could not see).
      FileStatus status;
      Result<bool> plain = plain_single_file(run.env, run.summary, path, status);
      if (!plain.ok()) return plain.status();
      if (*plain) {
        found_path = path;
        return opened_search(run.env, run.st, input, found_path, Severity::kNone);
      }
    }
    return DirectorySearch{};
  }

  const std::string pattern = build_path("", "", base, ext.empty() ? "*" : ext);
  Severity set_aside = Severity::kNone;
  for (int handled = 0;; ++handled) {
    Result<std::vector<UploadCandidate>> found = usable_matches(run.env, run.summary, dir, pattern);
    if (!found.ok()) return found.status();
    if (found->empty()) return DirectorySearch{Found::Nothing, set_aside, {}};
    Result<std::string> chosen = choose_upload(run, dir, *found, handled > 0, settle && handled == 0);
    if (!chosen.ok()) return chosen.status();
    const std::string name = *chosen;
    if (name.empty()) return DirectorySearch{Found::Nothing, set_aside, {}};
    found_path = build_path("", dir, name, "");
    to_backslashes(found_path);
    if (ext.empty() && handled < kMaxConversions) {
      Result<std::optional<Severity>> converted = convert_upload(run, dir, found_path, base, name,
                                                                 handled == 0 ? &chosen_status(*found, name) : nullptr);
      if (!converted.ok()) return converted.status();
      if (*converted) {
        set_aside = worse(set_aside, **converted);
        continue;
      }
    }
    return opened_search(run.env, run.st, input, found_path, set_aside);
  }
}

Result<SubmissionSearch> find_submission(Run& run, std::unique_ptr<Stream>& input, const std::string& table_name,
                                         std::string& found_path, int stage, bool received_only) {
  std::string base;
  std::string ext;
  split_path(table_name, nullptr, nullptr, &base, &ext);

  struct Place {
    int source;
    const std::string* dir;
    bool kept;
  };
  const Place places[] = {
      {SOURCE_UPLOADS, &run.cfg.uploads_dir, false},
      {SOURCE_MAILFILES, &run.cfg.mailfiles_dir, false},
      {SOURCE_UPDATE, &run.cfg.update_dir, true},
      {SOURCE_MASTER, &run.cfg.master_dir, true},
  };
  SubmissionSearch search;
  if (stage < SOURCE_NONE) return search;
  for (const Place& place : places) {
    if (place.source <= stage) continue;
    if (place.kept && received_only) return search;
    Result<DirectorySearch> r = find_in_directory(run, input, *place.dir, found_path, base, ext, place.kept);
    if (!r.ok()) return r.status();
    search.set_aside = worse(search.set_aside, r->set_aside);
    if (r->found == Found::Gone) {
      search.source = SOURCE_ERROR;
      return search;
    }
    if (r->found == Found::Opened) {
      search.source = place.source;
      search.status = r->status;
      return search;
    }
  }
  return search;
}

}  // namespace vx
