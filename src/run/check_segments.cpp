// vorlix --check: segment files checked as a run checks submitted ones, with
// the run's own source-file processing, writing nothing.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/control_file.h"
#include "config/statement_context.h"
#include "config/statement_tables.h"
#include "core/keywords.h"
#include "core/run_context.h"
#include "nodelist/entry_fields.h"
#include "nodelist/entry_kind.h"
#include "nodelist/source.h"
#include "platform/env_wrapper.h"
#include "run/other_commands.h"

namespace vx {

namespace {

constexpr const char* kCheckUsage =
    "Usage: vorlix --check [--kind zone|region|net|hub|node] [--set 'STATEMENT ...']... FILE...\n";

// A console stream that forgets what it is given.
class Discard final : public Stream {
 public:
  int getc() override { return -1; }
  bool write(const char*, std::size_t) override { return true; }
  long long tell() override { return 0; }
  bool seek(long long) override { return false; }
  bool truncate(long long) override { return false; }
  bool flush() override { return true; }
  bool close() override { return true; }
  bool is_open() const override { return true; }
  bool error() const override { return false; }
};

// The environment of the check: files are read, never written, removed or
// renamed, no program is run, and the run's own echo of the faults on
// standard output is dropped (the checker prints them its own way).
class ReadOnlyEnv final : public EnvWrapper {
 public:
  explicit ReadOnlyEnv(Env& target) : EnvWrapper(target) {}
  bool remove_file(const std::string&) override { return false; }
  bool rename_file(const std::string&, const std::string&) override { return false; }
  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode) override {
    if (access != Access::Read) return nullptr;
    return EnvWrapper::open(path, access, mode);
  }
  std::unique_ptr<FileLock> lock_file(const std::string&, bool, std::string* why) override {
    if (why != nullptr) *why = "nothing is written in a check";
    return nullptr;
  }
  int run_program(const std::string&, const std::vector<std::string>&) override { return 127; }
  bool clear_unpack_scratch(const std::string&) override { return true; }
  Stream& out() override { return discard_; }

 private:
  Discard discard_;
};

// Prints each fault compiler-style, then the line.
class PrintFaults final : public FaultSink {
 public:
  explicit PrintFaults(Stream& out) : out_(out) {}
  void fault(long line_number, const std::string& line, const std::string& message, int) override {
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
      text.pop_back();
    }
    out_.printf("%s:%ld: %s\n    %s\n", file.c_str(), line_number, text.c_str(), line.c_str());
  }
  std::string file;

 private:
  Stream& out_;
};

struct CheckOptions {
  int level = -1;  // -1: the level of each file's first statement
  std::vector<std::string> statements;
  std::vector<std::string> files;
};

// The level a --kind word names, or -1.
int level_of(const std::string& word) {
  const std::string upper = upper_case(word);
  if (upper == "HOST") return ENTRY_HOST;
  const int level = lookup_keyword(upper, list_kind_keywords);
  return level >= ENTRY_ZONE && level <= ENTRY_NODE ? level : -1;
}

// The value of an option given as "--name value" or "--name=value"; false
// when the option is not this one.
bool take_option(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                 std::string& value, bool& missing) {
  const std::string& arg = args[i];
  if (arg == name) {
    missing = i + 1 >= args.size();
    if (!missing) value = args[++i];
    return true;
  }
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

bool parse_options(const std::vector<std::string>& args, CheckOptions& options, Stream& err) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string value;
    bool missing = false;
    if (take_option(args, i, "--kind", value, missing)) {
      options.level = missing ? -1 : level_of(value);
      if (options.level < 0) {
        err.printf("--kind: \"%s\" is none of zone, region, net, hub, node\n", value.c_str());
        return false;
      }
    } else if (take_option(args, i, "--set", value, missing)) {
      if (missing) return false;
      options.statements.push_back(value);
    } else if (args[i].size() > 1 && args[i][0] == '-' && args[i][1] == '-') {
      err.printf("Unknown option \"%s\"\n", args[i].c_str());
      return false;
    } else {
      options.files.push_back(args[i]);
    }
  }
  return !options.files.empty();
}

// The statements given with --set, carried out as the control file's are.
bool apply_statements(Run& run, const std::vector<std::string>& statements) {
  bool ok = true;
  for (const std::string& text : statements) {
    std::string line = text.substr(0, 158);
    const int done = carry_out_statement(run, line.data());
    if (done == CONTROL_END_DATA || done == CONTROL_END_FILES) {
      run.err().printf("%s\n -- Not a policy statement\n", line.c_str());
      ok = false;
    } else if (done != 0) {
      ok = false;
    }
  }
  return ok;
}

// The kind and number of the file's first statement (kind ENTRY_INVALID when
// it has none or it cannot be split); false when the file cannot be read.
bool first_statement(Run& run, const std::string& file, int& kind, int& number) {
  std::unique_ptr<Stream> input = run.env.open(file, Access::Read, StreamMode::Text);
  if (!input) return false;
  char line[kLineBufferSize] = {};
  kind = ENTRY_INVALID;
  number = 0;
  while (input->gets(line, kLineReadSize)) {
    int k = ENTRY_INVALID;
    int n = 0;
    split_entry(run, line, k, n);
    if (k == ENTRY_COMMENT || k == ENTRY_BLANK) continue;
    kind = k;
    number = n;
    break;
  }
  run.entry.fields = EntryFields{};  // they point into this function's buffer
  return true;
}

}  // namespace

int check_segments(Env& env, const std::vector<std::string>& args) {
  CheckOptions options;
  if (!parse_options(args, options, env.err())) {
    env.err().puts(kCheckUsage);
    return 255;
  }
  ReadOnlyEnv quiet(env);
  Run run(quiet);
  if (!apply_statements(run, options.statements)) return 255;

  PrintFaults faults(env.out());
  run.entry.faults = &faults;
  int status = 0;
  for (const std::string& file : options.files) {
    int kind = ENTRY_INVALID;
    int number = 0;
    std::unique_ptr<Stream> input;
    if (first_statement(run, file, kind, number)) input = quiet.open(file, Access::Read, StreamMode::Text);
    if (!input) {
      env.err().printf("%s: cannot be read\n", file.c_str());
      status = 254;
      continue;
    }
    int level = options.level;
    if (level < 0) level = kind >= ENTRY_ZONE && kind <= ENTRY_HUB ? kind : ENTRY_NODE;

    faults.file = file;
    run.st.current_file_name = file;
    int control_end = CONTROL_END_EOF;
    std::uint16_t crc = 0;
    const int severity = process_source(run, level, number, *input, nullptr, nullptr, nullptr,
                                        nullptr, crc, control_end);
    if (severity == 2) env.out().printf("%s: the whole file would be rejected\n", file.c_str());
    if (status != 254) status = std::max(status, severity);
  }
  return status;
}

}  // namespace vx
