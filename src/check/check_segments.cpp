// vorlix --check: segment files checked as a run checks submitted ones, with
// the run's own intake (archives unpacked, difference files applied, in a
// private scratch directory) and its own source-file processing, writing
// nothing anywhere else.
#include "check/check_segments.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_config.h"
#include "check/check_env.h"
#include "check/check_options.h"
#include "check/check_report.h"
#include "config/control_file.h"
#include "core/day_numbers.h"
#include "core/fatal.h"
#include "core/keywords.h"
#include "core/run_context.h"
#include "core/text_lines.h"
#include "core/text_numbers.h"
#include "fileutil/paths.h"
#include "intake/receive.h"
#include "intake/receive_steps.h"
#include "nodelist/entry_fields.h"
#include "nodelist/entry_kind.h"
#include "nodelist/hierarchy_state.h"
#include "nodelist/source.h"
#include "platform/archive_format.h"
#include "platform/host_paths.h"

namespace vx {

namespace {

// A file given to the check is read up to this size: a larger one, or one
// that grows without end, is refused (a list is a few megabytes). It is the
// limit of what an archive may unpack to.
constexpr long long kCheckMaxBytes = kUnpackMaxBytes;

// The name a run shows for standard input without --name.
constexpr const char* kStdinName = "STDIN";

// Takes the faults of the file being checked.
class CollectFaults final : public FaultSink {
 public:
  void fault(long line_number, const std::string& line, const EntryFault& fault) override {
    if (line_number == 0) {  // the file's own fault
      if (file->reason.empty()) file->reason = fault.text;
      return;
    }
    CheckFault f;
    f.line = line_number;
    f.field = fault.field;
    f.column = field_column(line, fault.field);
    f.warning = fault.severity == Severity::kNone;  // the entry is taken all the same
    f.rejects_file = fault.severity == Severity::kRejected;
    f.message = fault.text;
    f.text = line;
    if (f.rejects_file && file->reason.empty()) file->reason = f.message;
    if (file->faults.size() >= kCheckFaultsKept) {
      ++file->faults_not_kept;
      return;
    }
    file->faults.push_back(std::move(f));
  }
  CheckedFile* file = nullptr;
};

// The scratch directory: a drive of its own, removed with all it holds.
class Scratch {
 public:
  explicit Scratch(Env& env) : env_(env) {}
  ~Scratch() {
    if (!root_.empty() && !env_.remove_scratch_directory(root_).ok())
      Console(env_.err()).printf("vorlix --check: the scratch directory could not be removed\n");
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool make(Status& why) {
    root_ = env_.make_scratch_directory(why);
    return !root_.empty();
  }
  const std::string& root() const { return root_; }

 private:
  Env& env_;
  std::string root_;
};

struct Checker {
  Checker(Env& host_env, const CheckOptions& given) : host(host_env), env(host_env), run(env), options(given) {}

  Env& host;  // its console is the check's
  CheckEnv env;
  Run run;
  const CheckOptions& options;
  CheckTable table;
  std::string in_dir;    // where an upload is received
  std::string kept_dir;  // where the base of a difference file is kept
  std::string base_bytes;
  CollectFaults sink;
  long files_shown = 0;  // written as each is done
  CheckStatus status = CheckStatus::kClean;
};

// What the control file's statements act on in the checker's run.
StatementContext statements_of(Run& run) { return {run.env, run.cfg, run.st}; }

// The statements given with --set, carried out as the control file's are.
bool apply_statements(Checker& c) {
  bool ok = true;
  for (const std::string& text : c.options.statements) {
    std::string line = text.substr(0, kControlLineMax);
    const StatementOutcome done = carry_out_statement(statements_of(c.run), line.data());
    if (done == StatementOutcome::kData || done == StatementOutcome::kFiles) {
      c.run.err().printf("%s\n -- Not a policy statement\n", line.c_str());
      ok = false;
    } else if (done != StatementOutcome::kCarriedOut) {
      ok = false;
    }
    Console(c.host.err()).puts(c.env.take_said());
  }
  return ok;
}

// Copies at most limit bytes; a refusal (invalid) when the source has more,
// a failure when a read or write failed.
Status copy_limited(Stream& from, Stream& to, long long limit) {
  constexpr std::size_t kBlock = 65536;
  std::unique_ptr<char[]> buf(new char[kBlock]);
  long long total = 0;
  bool written = true;
  for (;;) {
    const std::size_t got = from.read(buf.get(), kBlock);
    if (got == 0) break;
    total += static_cast<long long>(got);
    if (total > limit) return Status::invalid("larger than the limit");
    if (!to.write(buf.get(), got)) {
      written = false;
      break;
    }
  }
  if (from.error()) return Status::io_error(from.error_text());
  if (!to.close() || !written) return Status::io_error("cannot be copied into the scratch directory");
  return Status();
}

// Counts the lines and the entry lines (neither empty nor a comment) of a
// file as the run reads it, in text mode: carriage returns left out, the text
// ending at the byte 0x1A. The number of characters read is returned.
long long count_lines(Env& env, const std::string& path, long& lines, long& entries) {
  lines = 0;
  entries = 0;
  Status opened;  // a file that cannot be read has no lines to count
  std::unique_ptr<Stream> in = env.open(path, Access::Read, StreamMode::Binary, opened);
  if (!in) return 0;
  long long chars = 0;
  bool in_line = false;
  bool comment = false;
  bool content = false;
  auto end_line = [&] {
    ++lines;
    if (content && !comment) ++entries;
    in_line = comment = content = false;
  };
  // Blocks of the file, and in each the lines (or the parts of a line that
  // goes on into the next block).
  constexpr std::size_t kBlock = 65536;
  std::unique_ptr<char[]> buf(new char[kBlock]);
  bool ended = false;
  while (!ended) {
    std::size_t len = in->read(buf.get(), kBlock);
    if (len == 0) break;
    const char* p = buf.get();
    if (const void* end = std::memchr(p, 0x1A, len)) {
      len = static_cast<std::size_t>(static_cast<const char*>(end) - p);
      ended = true;
    }
    chars += static_cast<long long>(len) - std::count(p, p + len, '\r');
    const char* const block_end = p + len;
    while (p < block_end) {
      const char* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(block_end - p)));
      const char* body_end = feed != nullptr ? feed : block_end;
      if (!in_line) {
        const char* first = std::find_if(p, body_end, [](char c) { return c != '\r'; });
        if (first != body_end || feed != nullptr) {
          in_line = true;
          comment = first != body_end && *first == ';';
        }
      }
      if (!content) {
        content = std::any_of(p, body_end, [](char c) { return !is_blank(static_cast<unsigned char>(c)); });
      }
      if (feed == nullptr) break;
      end_line();
      p = feed + 1;
    }
  }
  if (in_line) end_line();
  return chars;
}

// The kind and number of the file's first statement (kind ENTRY_INVALID when
// it has none or it cannot be split).
void first_statement(Env& env, const RunConfig& cfg, const std::string& path, int& kind, int& number) {
  kind = ENTRY_INVALID;
  number = 0;
  Status opened;  // unread, the file has no first statement
  std::unique_ptr<Stream> input = env.open(path, Access::Read, StreamMode::Text, opened);
  if (!input) return;
  char line[kLineBufferSize] = {};
  bool first_line = true;
  while (input->gets(line, kLineReadSize)) {
    if (first_line) skip_byte_order_mark(line);
    first_line = false;
    int k = ENTRY_INVALID;
    int n = 0;
    EntryFields fields;
    static_cast<void>(split_entry(cfg, env.cpu_level(), line, fields, k, n));  // a faulty line still tells its kind
    if (k == ENTRY_COMMENT || k == ENTRY_BLANK) continue;
    kind = k;
    number = n;
    break;
  }
}

void add_warning(CheckedFile& file, const std::string& message) {
  CheckFault f;
  f.warning = true;
  f.message = message;
  file.faults.push_back(std::move(f));
}

void reject(CheckedFile& file, CheckStatus status, const std::string& reason) {
  if (status > file.status) file.status = status;
  if (file.reason.empty()) file.reason = reason;
}

// A name the run's path form cannot take: a run passes such a file over.
bool unusable_name(const std::string& name) {
  return name.empty() || name == "." || name == ".." || has_unaddressable_byte(name);
}

// Checks one file that intake found; it is removed from the scratch
// directory afterwards.
void check_found(Checker& c, CheckedFile& file, std::unique_ptr<Stream> input, const std::string& path,
                 const TableLine* line) {
  Run& run = c.run;
  const long long bytes = count_lines(c.env, path, file.lines, file.entries);
  int level = c.options.level;
  int number = 0;
  if (line != nullptr) {
    if (level < 0) level = line->kind;
    number = line->scan.number;
    file.expected_kind = level;
    file.expected_number = number;
  } else {
    int kind = ENTRY_INVALID;
    first_statement(c.env, run.cfg, path, kind, number);
    if (level < 0) level = kind >= ENTRY_ZONE && kind <= ENTRY_HUB ? kind : ENTRY_NODE;
  }

  // Each file is checked as a submission of its own.
  run.hierarchy = HierarchyState{};
  run.st.current_file_name = file.name;
  c.sink.file = &file;
  std::uint16_t crc = 0;
  SourceOptions options;
  options.needs_entry = true;
  options.faults = &c.sink;
  const Result<SourceResult> checked = process_source(run.env, run.cfg, run.hierarchy, {run.st.shown_file(), level, number},
                                                *input, {nullptr, nullptr, nullptr, nullptr, crc}, options);
  if (checked.ok()) {
    file.status = check_status(checked->severity);
    if (bytes == 0 && file.status == CheckStatus::kRejected) file.reason = "The file is empty";
  } else {
    reject(file, CheckStatus::kNotRead, checked.status().message());
  }
  input.reset();
  c.env.take_said();  // the run's echo of the faults: shown here in the checker's words
  c.env.remove_file(path).ignore();  // the scratch directory goes as a whole at the end
}

void record(Checker& c, CheckedFile file) {
  if (file.status == CheckStatus::kNotRead) {
    c.status = CheckStatus::kNotRead;
  } else if (c.status != CheckStatus::kNotRead) {
    c.status = std::max(c.status, file.status);
  }
  if (c.options.format == CheckFormat::Text) print_text(c.host.out(), c.host.err(), file);
  if (c.options.format == CheckFormat::Gcc) print_gcc(c.host.out(), file);
  if (c.options.format == CheckFormat::Json) print_json_file(c.host.out(), file, c.files_shown == 0);
  ++c.files_shown;
}

// Receives the upload into the scratch directory; false (with the verdict
// in upload) when it is not a file that can be checked.
bool receive_copy(Checker& c, const std::string& given, const std::string& name, CheckedFile& upload) {
  std::unique_ptr<Stream> source;
  Status opened;
  if (given == "-") {
    source = c.env.open_stdin(opened);
  } else {
    FileStatus st;
    // Named as the host names it, wherever it lies.
    const std::string path = c.env.given_path(given);
    const Status looked = c.env.file_status(path, st);
    if (!looked) {
      reject(upload, CheckStatus::kNotRead, looked.message());
      return false;
    }
    if (!st.exists) {
      reject(upload, CheckStatus::kNotRead, "No such file");
      return false;
    }
    if (!st.regular) {
      reject(upload, CheckStatus::kRejected, "It is not a regular file");
      return false;
    }
    source = c.env.open(path, Access::Read, StreamMode::Binary, opened);
  }
  if (!source) {
    reject(upload, CheckStatus::kNotRead, opened.message());
    return false;
  }
  if (unusable_name(name)) {
    reject(upload, CheckStatus::kRejected, "A run passes over a file of this name: it cannot be handled");
    return false;
  }
  std::unique_ptr<Stream> copy =
      c.env.open(build_path("", c.in_dir, name, ""), Access::Write, StreamMode::Binary, opened);
  if (!copy) {
    reject(upload, CheckStatus::kNotRead, "It cannot be copied into the scratch directory -- " + opened.message());
    return false;
  }
  if (const Status copied = copy_limited(*source, *copy, kCheckMaxBytes); !copied) {
    if (copied.code() == Status::Code::kInvalid) {
      reject(upload, CheckStatus::kRejected,
             "It is larger than " + std::to_string(kCheckMaxBytes / (1024 * 1024)) + " MB, or grows without end");
    } else {
      reject(upload, CheckStatus::kNotRead, copied.message());
    }
    return false;
  }
  return true;
}

// Puts the issue given with --base where intake looks for the base of a
// difference file: the kept copy of last week's issue.
void keep_base(Checker& c, const std::string& base) {
  if (c.options.base.empty()) return;
  const std::string path = build_path("", c.kept_dir, base, c.run.st.day_numbers[1]);
  Status opened;  // a base not kept is as no --base
  std::unique_ptr<Stream> kept = c.env.open(path, Access::Write, StreamMode::Binary, opened);
  if (!kept) return;
  // A base cut short is no base: a difference file then finds none, as
  // without --base (a copy that stays goes with the scratch directory).
  const bool written = kept->puts(c.base_bytes);
  if (!kept->close() || !written) c.env.remove_file(path).ignore();
}

// Empties a scratch subdirectory; the names of what was there are returned.
std::vector<std::string> empty_dir(Checker& c, const std::string& dir) {
  std::vector<std::string> names = c.env.find_files(dir, "*");
  // What stays is overwritten by the next upload, and goes with the scratch
  // directory at the end.
  for (const std::string& n : names) c.env.remove_file(build_path("", dir, n, "")).ignore();
  return names;
}

// An issue rebuilt from a difference file is named by the day number that
// its header ("-- Day number 077 :") has from the difference file, not by
// the issue of the week the check runs in.
std::string named_by_its_header(Checker& c, const std::string& path, const std::string& member) {
  const std::size_t dot = member.rfind('.');
  Status opened;  // unread, the member keeps its own name
  std::unique_ptr<Stream> in = c.env.open(path, Access::Read, StreamMode::Binary, opened);
  char header[256];
  if (dot == std::string::npos || !in || !in->gets(header, sizeof header)) return member;
  static constexpr char kDay[] = "-- Day number ";
  const char* at = std::strstr(header, kDay);
  if (at == nullptr) return member;
  at += sizeof kDay - 1;
  std::string day;
  while (day.size() < 3 && ascii_digit(*at)) day += *at++;
  return day.size() == 3 ? member.substr(0, dot + 1) + day : member;
}

// Takes the copied upload in as a run would: every file a run would find in
// it is checked and added to members, and what intake said of the upload
// goes to upload. True when the upload was converted (unpacked or rebuilt)
// on the way.
bool walk_upload(Checker& c, const std::string& shown, const std::string& name, const std::string& base,
                 const std::string& ext, const TableLine* line, CheckedFile& upload, std::vector<CheckedFile>& members) {
  bool converted = false;
  // Intake writes what it decided of the upload into the run's record, as
  // for a line of the FILES table; the verdict is read from there.
  RunSummary& record = c.run.summary;
  record.lines.assign(1, TableOutcome{});
  record.pending_via.clear();
  record.in_walk = true;
  for (;;) {
    std::unique_ptr<Stream> input;
    std::string found;
    const Result<DirectorySearch> r = find_in_directory(c.run, input, c.in_dir, found, base, ext, false, false);
    if (!r.ok()) {
      // A failure that would end a run: the upload is not read.
      reject(upload, CheckStatus::kNotRead, r.status().message());
      break;
    }
    c.env.take_said();  // the run's console lines: the record says the same
    TableOutcome& outcome = record.lines.back();
    if (!record.pending_via.empty() || !outcome.steps.empty()) converted = true;
    bool rebuilt = false;  // the file found is an issue a difference file rebuilt
    for (const std::string& via : record.pending_via) rebuilt = rebuilt || via.rfind(kViaDifferenceFile, 0) == 0;
    record.pending_via.clear();
    for (const std::string& notice : outcome.notices) add_warning(upload, notice);
    for (const SearchStep& step : outcome.steps) reject(upload, CheckStatus::kRejected, step.told);
    outcome.notices.clear();
    outcome.steps.clear();
    if (r.value().set_aside == Severity::kRejected && upload.status < CheckStatus::kRejected)
      reject(upload, CheckStatus::kRejected, "A run would not take it");
    if (r.value().found != Found::Opened) break;
    std::string member = found.substr(last_component(found));
    if (rebuilt) member = named_by_its_header(c, found, member);
    CheckedFile file;
    file.upload = shown;
    const bool itself = !converted && platform::equal_ignoring_case(member, name);
    file.name = itself ? shown : shown + "(" + member + ")";
    if (!itself) file.member = member;
    check_found(c, file, std::move(input), found, line);
    members.push_back(std::move(file));
  }
  record.in_walk = false;
  return converted;
}

void check_upload(Checker& c, const std::string& given) {
  const bool from_stdin = given == "-";
  const bool named = !from_stdin || !c.options.stdin_name.empty();
  const std::string shown = from_stdin && named ? c.options.stdin_name : given;
  std::string name = from_stdin ? (named ? c.options.stdin_name : std::string(kStdinName)) : given;
  name = name.substr(std::min(name.size(), name.find_last_of("/\\") + 1));

  CheckedFile upload;
  upload.name = shown;
  upload.upload = shown;
  std::vector<CheckedFile> members;

  const TableLine* line = named ? table_line_for(c.table, name) : nullptr;
  std::string base;
  std::string ext;
  if (line != nullptr) {
    split_path(line->scan.file_name, nullptr, nullptr, &base, &ext);
    upload.expected_kind = c.options.level >= 0 ? c.options.level : line->kind;
    upload.expected_number = line->scan.number;
  } else {
    // Named for no table line: taken as a run takes a generic name, so that
    // an archive or a difference file is known by its extension.
    split_path(name, nullptr, nullptr, &base, &ext);
    ext.clear();
    if (c.table.present && named) {
      add_warning(upload, "No line of the FILES table of \"" + c.options.config +
                              "\" names this file: a run would not look for it");
    }
  }

  if (receive_copy(c, given, name, upload)) {
    keep_base(c, base);
    const bool converted = walk_upload(c, shown, name, base, ext, line, upload, members);
    if (members.empty() && upload.status == CheckStatus::kClean) {
      reject(upload, CheckStatus::kRejected,
             converted ? "It holds no file " + base + ".*" : "A run would not take a file of this name");
    }
    // Without a name what - reads is taken as STDIN, and an archive of it
    // may hold only STDIN.*: its own name is what it lacks.
    if (from_stdin && !named && converted && members.empty() && upload.status == CheckStatus::kRejected)
      upload.reason += "  Give the upload's file name with --name.";
    for (const std::string& left : empty_dir(c, c.in_dir)) {
      if (upload.status == CheckStatus::kClean) add_warning(upload, left + " is not " + base + ".* and would not be taken");
    }
    empty_dir(c, c.kept_dir);
  }

  if (members.size() == 1 && members[0].member.empty()) {
    // The upload was taken as it is: one file, with what was said of it first.
    members[0].faults.insert(members[0].faults.begin(), upload.faults.begin(), upload.faults.end());
  } else if (members.empty() || upload.status != CheckStatus::kClean || !upload.faults.empty()) {
    record(c, std::move(upload));
  }
  for (CheckedFile& file : members) record(c, std::move(file));
}

}  // namespace

int check_segments(Env& env, const std::vector<std::string>& args) {
  CheckOptions options;
  if (!parse_check_options(args, options, env.err())) {
    Console(env.err()).puts(kCheckUsage);
    return exit_code(ExitStatus::kUsage);
  }
  Checker c(env, options);
  Run& run = c.run;
  if (!options.config.empty() && !read_check_config(statements_of(run), options.config, c.table, c.env.said(), env.err()))
    return exit_code(ExitStatus::kUsage);
  if (!apply_statements(c)) return exit_code(ExitStatus::kUsage);
  compute_day_numbers(run.env, run.cfg.publish_day, run.st);

  if (!options.base.empty()) {
    Status opened;
    std::unique_ptr<Stream> base =
        c.env.open(c.env.given_path(options.base), Access::Read, StreamMode::Binary, opened);
    if (!base) {
      Console(env.err()).printf("%s: cannot be read -- %s\n", options.base.c_str(), opened.message().c_str());
      return exit_code(ExitStatus::kFileFault);
    }
    // Read whole, or not at all: a base cut short by a read error or by the
    // limit would be taken for last week's issue.
    MemoryStream kept(StreamMode::Binary);
    if (const Status copied = copy_limited(*base, kept, kCheckMaxBytes); !copied) {
      const std::string why = copied.code() == Status::Code::kInvalid
                                  ? "larger than " + std::to_string(kCheckMaxBytes / (1024 * 1024)) + " MB"
                                  : copied.message();
      Console(env.err()).printf("%s: cannot be read -- %s\n", options.base.c_str(), why.c_str());
      return exit_code(ExitStatus::kFileFault);
    }
    c.base_bytes = kept.data();
  }

  Scratch scratch(env);
  Status why;
  if (!scratch.make(why)) {
    Console(env.err()).printf("vorlix --check: no scratch directory -- %s\n", why.message().c_str());
    return exit_code(ExitStatus::kFileFault);
  }
  c.env.allow_writes_in(scratch.root());
  c.in_dir = scratch.root() + "IN";
  c.kept_dir = scratch.root() + "KEPT";
  Status made = c.env.make_directory(c.in_dir);
  if (made) made = c.env.make_directory(c.kept_dir);
  if (!made) {
    Console(env.err()).printf("vorlix --check: no scratch directory -- %s\n", made.message().c_str());
    return exit_code(ExitStatus::kFileFault);
  }
  // A received difference file finds its base where a run keeps issues;
  // nothing is ever set aside or told to anyone.
  run.cfg.update_dir = c.kept_dir;
  run.st.notify_flags = 0;

  if (options.format == CheckFormat::Json) print_json_begin(env.out());
  for (const std::string& file : options.files) check_upload(c, file);
  if (options.format == CheckFormat::Json) print_json_end(env.out(), c.files_shown > 0, c.status);
  return check_exit_code(c.status);
}

}  // namespace vx
