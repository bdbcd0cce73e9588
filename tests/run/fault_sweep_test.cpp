// Faults and kills at every operation of the environment in a weekly run. A
// small network has had its first week; for the second, hub 500 sends an
// archive, hub 600 a difference file against last week's issue and hub 700
// a faulty segment (rejected, its master copy used), and the run makes the
// list, the difference file, the archives, receipts, the submission message
// and the batch file. The control files:
//   - classic: ARC archives, stored messages;
//   - today: ZIP archives (the upload too), lower-case names, the issue
//     queued in an outbound directory, a log file;
//   - merge: the classic one with a distribution list merged and a
//     comments log;
//   - unchanged: today's, in a week in which nothing came in and the list
//     stays as it was.
// The second week is run once for each operation n with the n-th operation
// failing (each of ENOSPC, EIO, EACCES and EXDEV in turn), and once more for
// each n with the run killed there; every run is followed by a clean re-run.
// What must hold after each:
//   - a status of 0 to 2 only when the tree equals the clean run's, and the
//     log then whole, with the status as its last line;
//   - last week's issue untouched (or, in an unchanged week, kept as this
//     week's);
//   - no file under a final name that is not a whole file the clean run or
//     the week before had (a temporary name may be left by a kill, and
//     the busy flag by a kill or by a removal that failed, which the re-run
//     removes as its process's);
//   - after the re-run, every submission findable: as sent, or in the form
//     it takes when accepted (the unpacked file, the rebuilt issue).
// Each control file and mode is split into shards, so that each test stays
// short under the sanitizers.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/stream.h"
#include "run/run_sequence.h"
#include "support/expected_bytes.h"
#include "support/fault_env.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/zip_maker.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::FaultEnv;
using test::ScopedEnvVar;
using test::TempDir;
using SweepTree = std::map<std::string, std::string>;

constexpr const char* kSweepWeek1 = "952516800";  // Wednesday 8 March 2000, 12:00 UTC: issue 070
constexpr const char* kSweepWeek2 = "953121600";  // Wednesday 15 March 2000: issue 077

std::string sweep_hub_line(int hub) {
  const std::string n = std::to_string(hub);
  return "Hub," + n + ",Hub_" + n + ",There,Hub_Op,1-234-567-" + n + ",9600,CM\r\n";
}
std::string sweep_node_line(int node) {
  const std::string n = std::to_string(node);
  return "," + n + ",Node_" + n + ",There,Op,1-234-567-" + n + ",2400,\r\n";
}
// A hub's own issue: header with the CRC of the lines, the lines, 0x1A.
std::string sweep_issue_header(const char* date, const char* day, const std::string& body) {
  return ";A Hub Nodelist for Friday, " + std::string(date) + ", 2000 -- Day number " + day + " : " +
         test::crc5(body) + "\r\n";
}
std::string sweep_issue(const char* date, const char* day, const std::string& body) {
  return sweep_issue_header(date, day, body) + body + "\x1A";
}

const std::string kSweepBody600Old = sweep_hub_line(600) + sweep_node_line(601) + sweep_node_line(602);
const std::string kSweepBody600New = sweep_hub_line(600) + sweep_node_line(601) + sweep_node_line(603);
const std::string kSweepIssue600Old = sweep_issue("March 10", "070", kSweepBody600Old);
const std::string kSweepDiff600 = sweep_issue_header("March 10", "070", kSweepBody600Old) + "D1\r\nA1\r\n" +
                             sweep_issue_header("March 17", "077", kSweepBody600New) + "C2\r\nD1\r\nA1\r\n" +
                             sweep_node_line(603);
const std::string kSweepHub500Old = sweep_hub_line(500) + sweep_node_line(501);
const std::string kSweepHub500New = ";A Hub 500, this week\r\n" + sweep_hub_line(500) + sweep_node_line(501) + sweep_node_line(502);
const std::string kSweepHub700 = sweep_hub_line(700) + sweep_node_line(701);
const std::string kSweepHub700Wrong = sweep_hub_line(701) + sweep_node_line(702);  // a hub under the wrong number


enum class SweepControl { Classic, Today, Merge, Unchanged };

struct SweepCase {
  SweepControl control;
  bool kill;
  int shard;
};
constexpr int kSweepShards = 3;

std::string sweep_case_name(const ::testing::TestParamInfo<SweepCase>& case_info) {
  static const char* const names[] = {"Classic", "Today", "Merge", "Unchanged"};
  return std::string(names[static_cast<int>(case_info.param.control)]) + (case_info.param.kill ? "Kill" : "Fail") +
         std::to_string(case_info.param.shard);
}

std::string sweep_lower(const std::string& rel) {
  std::string l = rel;
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

bool sweep_is_temporary(const std::string& rel) {
  const std::string name = fs::path(rel).filename().string();
  return name.front() == '~' || name.ends_with(".$$$") || name.ends_with(".99$") ||
         name.starts_with(".vorlix-");
}
bool sweep_is_lock(const std::string& rel) { return sweep_lower(rel).ends_with("vorlix.lck"); }
// The log grows line by line by design, and tells the runs apart: it is
// looked at on its own.
bool sweep_is_log(const std::string& rel) { return rel.starts_with("LOG/"); }
// The mailer's busy flag that a run holds while it changes a flow file: a
// kill leaves it, and so does a removal that fails (a 254 that says so). The
// coordinator clears a stale one, as the mailer's own; the sweep does that
// before the re-run, which would wait for it a minute and give up.
bool sweep_is_busy_flag(const std::string& rel) { return sweep_lower(rel).ends_with(".bsy"); }

// An ARC archive with the date and time of each member cleared: the
// archiver takes them from the file, which each run makes anew.
bool sweep_is_arc_name(const std::string& rel) {
  const std::string name = fs::path(rel).filename().string();
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && dot + 1 < name.size() && (name[dot + 1] == 'A' || name[dot + 1] == 'a');
}

std::string sweep_without_dates(const std::string& rel, std::string bytes) {
  // A ZIP archive stands for its members: their times come from the files.
  if (bytes.starts_with("PK\3\4")) {
    std::string members = "ZIP members:";
    for (const auto& m : test::read_zip(bytes)) members += m.name + '\0' + m.data + '\0';
    return members;
  }
  if (!sweep_is_arc_name(rel)) return bytes;
  std::size_t at = 0;
  while (at + 2 <= bytes.size() && bytes[at] == '\x1A' && bytes[at + 1] != 0) {
    const bool old_kind = bytes[at + 1] == 1;
    const std::size_t head = 2 + 13 + (old_kind ? 10 : 14);
    if (at + head > bytes.size()) break;
    std::uint32_t stored = 0;
    for (int i = 3; i >= 0; --i) stored = stored << 8 | static_cast<unsigned char>(bytes[at + 15 + i]);
    for (std::size_t i = 19; i < 23; ++i) bytes[at + i] = '\0';
    at += head + stored;
  }
  return bytes;
}

SweepTree sweep_final_files(const SweepTree& t) {
  SweepTree out;
  for (const auto& [rel, bytes] : t)
    if (!sweep_is_temporary(rel) && !sweep_is_lock(rel) && !sweep_is_log(rel)) out.emplace(rel, bytes);
  return out;
}

// The entry of t whose name is rel, letter case ignored.
const std::string* sweep_find(const SweepTree& t, const std::string& rel) {
  for (const auto& [name, bytes] : t)
    if (sweep_lower(name) == sweep_lower(rel)) return &bytes;
  return nullptr;
}

std::string sweep_describe_difference(const SweepTree& got, const SweepTree& want) {
  std::string text;
  for (const auto& [rel, bytes] : got) {
    auto it = want.find(rel);
    if (it == want.end()) text += " +" + rel;
    else if (it->second != bytes) text += " ~" + rel;
  }
  for (const auto& [rel, bytes] : want)
    if (!got.contains(rel)) text += " -" + rel;
  return text;
}

// The last line of a log ("... Exit status N"), without its line end.
std::string sweep_last_log_line(const std::string& log) {
  std::string text = log;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

class FaultSweep : public ::testing::TestWithParam<SweepCase> {
 protected:
  void SetUp() override {
    control_ = GetParam().control;
    for (const char* d : kDirs) dir.mkdir(d);
    write_control();
    // Week one: every hub sends a clean segment.
    dir.write("UP/HUB500.070", kSweepHub500Old);
    dir.write("UP/HUB600.070", kSweepIssue600Old);
    dir.write("UP/HUB700.070", kSweepHub700);
    if (control_ == SweepControl::Merge) {
      dir.write("DIST/NODELIST.070",
                ";A Nodelist for Friday, March 10, 2000 -- Day number 070 : 00000\r\n"
                "Zone,1,Zone_1,Somewhere,Zone_Op,1-234-567-000,9600,CM\r\n"
                "Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\r\n" +
                    sweep_node_line(1) + "Host,200,Net_200,There,Op,1-234-567-200,9600,CM\r\n" + sweep_node_line(2) +
                    "\x1A");
    }
    now_.set(kSweepWeek1);
    ASSERT_EQ(run_clean(), 0) << out.data() << err.data();
    now_.set(kSweepWeek2);
    if (control_ != SweepControl::Unchanged) {
      // Week two's uploads.
      if (control_ == SweepControl::Today) {
        dir.write("UP/HUB500.Z77", test::make_zip({{"HUB500.077", kSweepHub500New}}));
      } else {
        dir.write("UP/HUB500.077", kSweepHub500New);
        const auto packed = test::run_process(
            "/usr/bin/arc", {"a", dir.host("UP/HUB500.A77"), "HUB500.077"}, dir.host("UP"));
        ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
        fs::remove(dir.path() / "UP/HUB500.077");
      }
      dir.write("UP/HUB600.D77", kSweepDiff600);
      dir.write("UP/HUB700.077", kSweepHub700Wrong);
    }
    before = snapshot();
    before_raw = snapshot(true);
  }

  bool today_like() const { return control_ == SweepControl::Today || control_ == SweepControl::Unchanged; }

  void write_control() {
    auto at = [](const char* d) { return std::string("C:\\") + d; };
    std::string text = std::string("MAKE NETWORK 100\n") + "NETADDRESS 1:100/0\n" + "PUBLISH FRIDAY\n" +
                       "MASTER " + at("MASTER") + "\n" + "UPLOADS " + at("UP") + "\n" + "MAILFILES " +
                       at("MAIL") + "\n" + "UPDATE " + at("UPD") + "\n" + "BADFILES " + at("BAD") + "\n" +
                       "OUTPATH " + at("OUT") + "\n" + "OUTFILE NODELIST\n";
    // An unchanged week is only seen without a difference file.
    if (control_ != SweepControl::Unchanged) text += "OUTDIFF NODEDIFF\n";
    text += "MESSAGES " + at("MSG") + "\n" + "NOTIFY RECEIPT\n" + "SUBMIT 1:1/0\n" + "BATCHFILE " +
            at("DONE.BAT") + "\n" + "CALLEDBATCHFILE UPDNL.BAT\n";
    if (today_like()) {
      text += "ARCHIVER ZIP\nNAMES LOWER\nOUTBOUND " + at("OUTB") + "\nLOGFILE " + at("LOG") +
              "\\vorlix.log\n";
    }
    if (control_ == SweepControl::Merge) {
      text += "MERGE " + at("DIST") + "\\NODELIST\nCOMMENTS " + at("COMMENTS.LOG") + "\n";
    }
    text += std::string("DATA\n") + "Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\n" + "FILES\n" +
            "HUB 500 HUB500\n" + "HUB 600 HUB600\n" + "HUB 700 HUB700\n";
    dir.write("NET.CTL", text);
  }

  std::vector<std::string> args() const { return {"vorlix", "C:\\NET.CTL"}; }

  // Through a FaultEnv that only counts, so that syncs do not wait for the disk.
  int run_clean(long* operations = nullptr) {
    out.take();
    err.take();
    FaultEnv env(make_posix_env(&out, &err));
    const int status = run_vorlix(env, args());
    if (operations != nullptr) *operations = env.operations();
    return status;
  }

  int run_faulty(bool kill, long n, int error, FaultEnv** seen, std::unique_ptr<Env>& keep) {
    out.take();
    err.take();
    auto fault = std::make_unique<FaultEnv>(make_posix_env(&out, &err));
    if (kill) {
      fault->kill_at(n, error);
    } else {
      fault->fail_at(n, error);
    }
    *seen = fault.get();
    keep = std::move(fault);
    return run_vorlix(*keep, args());
  }

  // Archives stand for their members (raw: the bytes as they are).
  SweepTree snapshot(bool raw = false) const {
    SweepTree t;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), dir.path()).string();
      const std::string bytes = test::read_file(e.path());
      t.emplace(rel, raw ? bytes : sweep_without_dates(rel, bytes));
    }
    return t;
  }

  void restore(const SweepTree& t) {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    for (const char* d : kDirs) dir.mkdir(d);
    for (const auto& [rel, bytes] : t) dir.write(rel, bytes);
  }

  static constexpr const char* kDirs[] = {"MASTER", "UP", "MAIL", "UPD", "BAD", "OUT", "MSG", "OUTB", "LOG", "DIST"};
  SweepControl control_ = SweepControl::Classic;
  TempDir dir;
  ScopedEnvVar tz_{"TZ", "UTC"};
  ScopedEnvVar arc_{"VORLIX_ARC", std::nullopt};
  // Drive C: is the tree, as a coordinator's C:\NL would be: short paths,
  // each resolved on every call.
  ScopedEnvVar drive_{"VORLIX_DRIVE_C", dir.path().string()};
  ScopedEnvVar now_{"VORLIX_NOW", kSweepWeek1};
  MemoryStream out;
  MemoryStream err;
  SweepTree before;
  SweepTree before_raw;
};

struct SweepTally {
  long runs = 0, success_equal = 0, error_status = 0, rerun_differs = 0, temporaries_left = 0;
  long busy_flags_cleared = 0;
  std::vector<std::string> violations;
};

TEST_P(FaultSweep, EveryOperationFailingOrKilledLosesNothingAndNeverPassesForSuccess) {
  const SweepCase c = GetParam();
  // The clean second week, and how many operations it makes.
  long operations = 0;
  const int clean_status = run_clean(&operations);
  const int expected_status = control_ == SweepControl::Unchanged ? 0 : 2;  // hub 700's upload is rejected
  ASSERT_EQ(clean_status, expected_status) << out.data() << err.data();
  const SweepTree reference = snapshot();
  const SweepTree reference_final = sweep_final_files(reference);
  const std::string* last_week_ptr = sweep_find(before, "OUT/NODELIST.070");
  ASSERT_NE(last_week_ptr, nullptr);
  const std::string last_week = *last_week_ptr;
  // In an unchanged week last week's issue becomes this week's.
  const std::string kept_issue = control_ == SweepControl::Unchanged ? "OUT/NODELIST.077" : "OUT/NODELIST.070";
  ASSERT_NE(sweep_find(reference, kept_issue), nullptr);
  if (control_ != SweepControl::Unchanged) {
    ASSERT_NE(sweep_find(reference, "OUT/NODELIST.077"), nullptr);
    ASSERT_NE(sweep_find(reference, "BAD/HUB700.077"), nullptr);
    ASSERT_NE(sweep_find(reference, "DONE.BAT"), nullptr);
  }
  ASSERT_GT(operations, 20);

  // Every content a file may rightly have: the week before's and the clean run's.
  std::set<std::string> whole;
  for (const auto& [rel, bytes] : before) whole.insert(bytes);
  for (const auto& [rel, bytes] : reference) whole.insert(bytes);
  for (const auto& [rel, bytes] : reference) {  // and what went into the archives
    if (!rel.starts_with("OUT/") || bytes.empty()) continue;
    if (bytes[0] == '\x1A' && sweep_is_arc_name(rel)) {
      TempDir unpacked;
      test::run_process("/usr/bin/arc", {"x", dir.host(rel)}, unpacked.path().string());
      for (const auto& e : fs::directory_iterator(unpacked.path())) whole.insert(test::read_file(e.path()));
    } else if (bytes.starts_with("ZIP members:")) {
      for (const auto& m : test::read_zip(test::read_file(dir.path() / rel))) whole.insert(m.data);
    }
  }

  // The submissions, as sent or as accepted.
  std::vector<std::vector<std::string>> submissions;
  if (control_ != SweepControl::Unchanged) {
    const std::string* hub500 = sweep_find(before, control_ == SweepControl::Today ? "UP/HUB500.Z77" : "UP/HUB500.A77");
    // (As found after a re-run: a ZIP archive by its members.)
    const std::string* hub600 = sweep_find(reference, "MASTER/HUB600.077");
    ASSERT_NE(hub500, nullptr);
    ASSERT_NE(hub600, nullptr);
    submissions = {{*hub500, kSweepHub500New}, {kSweepDiff600, *hub600}, {kSweepHub700Wrong}};
  }

  const int kErrors[] = {ENOSPC, EIO, EACCES, EXDEV};
  SweepTally t;
  for (long n = 1 + c.shard; n <= operations; n += kSweepShards) {
    restore(before_raw);
    const int error = kErrors[n % 4];
    FaultEnv* fault = nullptr;
    std::unique_ptr<Env> keep;
    const int status = run_faulty(c.kill, n, error, &fault, keep);
    const std::string where = std::string(c.kill ? "kill" : "fail") + " at " + std::to_string(n) + " (" +
                              fault->fired_on() + ", " + std::strerror(error) + ")";
    if (!fault->fired()) continue;
    ++t.runs;
    keep.reset();
    fault = nullptr;
    const SweepTree after = snapshot();

    if (!c.kill) {
      if (status >= 0 && status <= 2) {
        if (sweep_final_files(after) == reference_final) {
          ++t.success_equal;
        } else {
          t.violations.push_back(where + ": status " + std::to_string(status) +
                                 " but the result differs:" +
                                 sweep_describe_difference(sweep_final_files(after), reference_final));
        }
        if (const std::string* log = sweep_find(after, "LOG/vorlix.log")) {
          if (!sweep_last_log_line(*log).ends_with(" Exit status " + std::to_string(status)))
            t.violations.push_back(where + ": status " + std::to_string(status) + " but the log ends \"" +
                                   sweep_last_log_line(*log) + "\"");
        }
      } else {
        ++t.error_status;
      }
    }
    const std::string* kept = sweep_find(after, kept_issue);
    const std::string* old = sweep_find(after, "OUT/NODELIST.070");
    if ((kept == nullptr || *kept != last_week) && (old == nullptr || *old != last_week))
      t.violations.push_back(where + ": last week's issue damaged");
    for (const auto& [rel, bytes] : after) {
      if (sweep_is_temporary(rel) || sweep_is_lock(rel) || sweep_is_log(rel)) continue;
      // Its id in it: the re-run finds the flag's process gone and removes it.
      if (sweep_is_busy_flag(rel) && (c.kill || status > 2)) {
        ++t.busy_flags_cleared;
        continue;
      }
      if (!whole.contains(bytes)) t.violations.push_back(where + ": part of a file under " + rel);
    }

    // The clean re-run.
    const int again = run_clean();
    const SweepTree rerun = snapshot();
    for (std::size_t i = 0; i < submissions.size(); ++i) {
      bool found = false;
      for (const auto& [rel, bytes] : rerun)
        for (const auto& form : submissions[i]) found = found || bytes == form;
      if (!found)
        t.violations.push_back(where + ": submission " + std::to_string(i + 1) + " lost after the re-run");
    }
    kept = sweep_find(rerun, kept_issue);
    old = sweep_find(rerun, "OUT/NODELIST.070");
    if ((kept == nullptr || *kept != last_week) && (old == nullptr || *old != last_week))
      t.violations.push_back(where + ": last week's issue damaged by the re-run");
    if (again > 2 || sweep_final_files(rerun) != reference_final) {
      if (++t.rerun_differs <= 2)
        std::printf("[ re-run   ] after %s: status %d,%s\n", where.c_str(), again,
                    sweep_describe_difference(sweep_final_files(rerun), reference_final).c_str());
    }
    for (const auto& [rel, bytes] : rerun) {
      if (sweep_is_temporary(rel)) ++t.temporaries_left;
      if (sweep_is_busy_flag(rel)) t.violations.push_back(where + ": busy flag " + rel + " left after the re-run");
    }
  }

  std::printf("[ sweep    ] %s: %ld operations in a clean second week, every %dth from %d\n",
              sweep_case_name({c, 0}).c_str(), operations, kSweepShards, 1 + c.shard);
  if (!c.kill) {
    std::printf("[ sweep    ] failures: %ld injected, %ld ended 0-2 equal to the clean run, "
                "%ld ended with an error status; %ld re-runs differ from a clean run\n",
                t.runs, t.success_equal, t.error_status, t.rerun_differs);
  } else {
    std::printf("[ sweep    ] kills: %ld injected; %ld re-runs differ from a clean run\n", t.runs,
                t.rerun_differs);
  }
  std::printf("[ sweep    ] %ld temporary files left after re-runs; %ld busy flags left for them to clear; "
              "violations: %zu\n",
              t.temporaries_left, t.busy_flags_cleared, t.violations.size());
  for (const auto& v : t.violations) ADD_FAILURE() << v;
}

std::vector<SweepCase> all_sweep_cases() {
  std::vector<SweepCase> cases;
  for (SweepControl control : {SweepControl::Classic, SweepControl::Today, SweepControl::Merge, SweepControl::Unchanged})
    for (bool kill : {false, true})
      for (int shard = 0; shard < kSweepShards; ++shard) cases.push_back({control, kill, shard});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Controls, FaultSweep, ::testing::ValuesIn(all_sweep_cases()), sweep_case_name);

}  // namespace
}  // namespace vx
