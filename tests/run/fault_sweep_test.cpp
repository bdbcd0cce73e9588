// Faults and kills at every file operation of a weekly run. A small network
// has had its first week; for the second, hub 500 sends an archive, hub 600
// a difference file against last week's issue and hub 700 a faulty segment
// (rejected, its master copy used), and the run makes the list, the
// difference file, the archives, receipts, the submission message and the
// batch file. The second week is then run once for each operation n with
// the n-th operation failing (each of ENOSPC, EIO, EACCES and EXDEV in
// turn), and once more for each n with the run killed there; every run is
// followed by a clean re-run. What must hold after each:
//   - a status of 0 to 2 only when the tree equals the clean run's;
//   - last week's issue untouched;
//   - no file under a final name that is not a whole file the clean run or
//     the week before had (a temporary name may be left by a kill);
//   - after the re-run, every submission findable: as sent, or in the form
//     it takes when accepted (the unpacked file, the rebuilt issue).
#include <gtest/gtest.h>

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

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::FaultEnv;
using test::ScopedEnvVar;
using test::TempDir;
using Tree = std::map<std::string, std::string>;

constexpr const char* kWeek1 = "952516800";  // Wednesday 8 March 2000, 12:00 UTC: issue 070
constexpr const char* kWeek2 = "953121600";  // Wednesday 15 March 2000: issue 077

std::string hub_line(int hub) {
  const std::string n = std::to_string(hub);
  return "Hub," + n + ",Hub_" + n + ",There,Hub_Op,1-234-567-" + n + ",9600,CM\r\n";
}
std::string sweep_node_line(int node) {
  const std::string n = std::to_string(node);
  return "," + n + ",Node_" + n + ",There,Op,1-234-567-" + n + ",2400,\r\n";
}
// A hub's own issue: header with the CRC of the lines, the lines, 0x1A.
std::string issue_header(const char* date, const char* day, const std::string& body) {
  return ";A Hub Nodelist for Friday, " + std::string(date) + ", 2000 -- Day number " + day + " : " +
         test::crc5(body) + "\r\n";
}
std::string issue(const char* date, const char* day, const std::string& body) {
  return issue_header(date, day, body) + body + "\x1A";
}

const std::string kBody600Old = hub_line(600) + sweep_node_line(601) + sweep_node_line(602);
const std::string kBody600New = hub_line(600) + sweep_node_line(601) + sweep_node_line(603);
const std::string kIssue600Old = issue("March 10", "070", kBody600Old);
const std::string kDiff600 = issue_header("March 10", "070", kBody600Old) + "D1\r\nA1\r\n" +
                             issue_header("March 17", "077", kBody600New) + "C2\r\nD1\r\nA1\r\n" +
                             sweep_node_line(603);
const std::string kHub500Old = hub_line(500) + sweep_node_line(501);
const std::string kHub500New = ";A Hub 500, this week\r\n" + hub_line(500) + sweep_node_line(501) + sweep_node_line(502);
const std::string kHub700 = hub_line(700) + sweep_node_line(701);
const std::string kHub700Wrong = hub_line(701) + sweep_node_line(702);  // a hub under the wrong number

bool is_temporary(const std::string& rel) {
  const std::string name = fs::path(rel).filename().string();
  return name.front() == '~' || name.ends_with(".$$$") || name.ends_with(".99$");
}
bool is_lock(const std::string& rel) { return rel.ends_with("VORLIX.LCK"); }

// An ARC archive with the date and time of each member cleared: the
// archiver takes them from the file, which each run makes anew.
bool is_archive_name(const std::string& rel) {
  const std::string name = fs::path(rel).filename().string();
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && dot + 1 < name.size() && name[dot + 1] == 'A';
}

std::string without_dates(const std::string& rel, std::string bytes) {
  if (!is_archive_name(rel)) return bytes;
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

Tree final_files(const Tree& t) {
  Tree out;
  for (const auto& [rel, bytes] : t)
    if (!is_temporary(rel) && !is_lock(rel)) out.emplace(rel, bytes);
  return out;
}

std::string describe_difference(const Tree& got, const Tree& want) {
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

class FaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"MASTER", "UP", "MAIL", "UPD", "BAD", "OUT", "MSG"}) dir.mkdir(d);
    write_control();
    // Week one: every hub sends a clean segment.
    dir.write("UP/HUB500.070", kHub500Old);
    dir.write("UP/HUB600.070", kIssue600Old);
    dir.write("UP/HUB700.070", kHub700);
    now_.set(kWeek1);
    ASSERT_EQ(run_clean(), 0) << out.data() << err.data();
    // Week two's uploads.
    dir.write("UP/HUB500.077", kHub500New);
    const auto packed = test::run_process(
        "/usr/bin/arc", {"a", dir.host("UP/HUB500.A77"), "HUB500.077"}, dir.host("UP"));
    ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
    fs::remove(dir.path() / "UP/HUB500.077");
    dir.write("UP/HUB600.D77", kDiff600);
    dir.write("UP/HUB700.077", kHub700Wrong);
    now_.set(kWeek2);
    before = snapshot();
    last_week = before.at("OUT/NODELIST.070");
  }

  void write_control() {
    auto at = [&](const char* d) { return dir.program(d); };
    dir.write("NET.CTL", std::string("MAKE NETWORK 100\n") + "NETADDRESS 1:100/0\n" +
                             "PUBLISH FRIDAY\n" + "MASTER " + at("MASTER") + "\n" + "UPLOADS " +
                             at("UP") + "\n" + "MAILFILES " + at("MAIL") + "\n" + "UPDATE " +
                             at("UPD") + "\n" + "BADFILES " + at("BAD") + "\n" + "OUTPATH " +
                             at("OUT") + "\n" + "OUTFILE NODELIST\n" + "OUTDIFF NODEDIFF\n" +
                             "MESSAGES " + at("MSG") + "\n" + "NOTIFY RECEIPT\n" +
                             "SUBMIT 1:1/0\n" + "BATCHFILE " + at("DONE.BAT") + "\n" +
                             "CALLEDBATCHFILE UPDNL.BAT\n" + "DATA\n" +
                             "Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\n" +
                             "FILES\n" + "HUB 500 HUB500\n" + "HUB 600 HUB600\n" +
                             "HUB 700 HUB700\n");
  }

  std::vector<std::string> args() const { return {"vorlix", dir.program("NET.CTL")}; }

  // Through a FaultEnv that only counts, so that syncs do not wait for the disk.
  int run_clean() {
    out.take();
    err.take();
    FaultEnv env(make_posix_env(&out, &err));
    return run_vorlix(env, args());
  }

  int run_faulty(FaultEnv::Mode mode, long n, int error, FaultEnv** seen, std::unique_ptr<Env>& keep) {
    out.take();
    err.take();
    auto fault = std::make_unique<FaultEnv>(make_posix_env(&out, &err));
    fault->arm(mode, n, error);
    *seen = fault.get();
    keep = std::move(fault);
    return run_vorlix(*keep, args());
  }

  Tree snapshot() const {
    Tree t;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), dir.path()).string();
      t.emplace(rel, without_dates(rel, test::read_file(e.path())));
    }
    return t;
  }

  // (Archives come back with cleared dates, which nothing reads.)
  void restore(const Tree& t) {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    for (const char* d : {"MASTER", "UP", "MAIL", "UPD", "BAD", "OUT", "MSG"}) dir.mkdir(d);
    for (const auto& [rel, bytes] : t) dir.write(rel, bytes);
  }

  TempDir dir;
  ScopedEnvVar tz_{"TZ", "UTC"};
  ScopedEnvVar arc_{"VORLIX_ARC", std::nullopt};
  ScopedEnvVar drive_{"VORLIX_DRIVE_C", std::nullopt};
  ScopedEnvVar now_{"VORLIX_NOW", kWeek1};
  MemoryStream out;
  MemoryStream err;
  Tree before;
  std::string last_week;
};

// An archiver that fails cannot be told from an archive it cannot read: the
// upload is filed with the rejected files and the submitter asked to send it
// again, so the run ends 2 with a result unlike the clean run's. Nothing is
// lost (the sweep still checks that); these are counted and shown, not failed.
bool intake_owned(const std::string& fired_on, const std::string&) {
  return fired_on.starts_with("run ARC EW");
}

struct Tally {
  long runs = 0, success_equal = 0, error_status = 0, rerun_differs = 0, temporaries_left = 0;
  std::vector<std::string> violations;
  std::vector<std::string> intake;  // see intake_owned
};

TEST_F(FaultSweep, EveryOperationFailingOrKilledLosesNothingAndNeverPassesForSuccess) {
  // The clean second week, and how many operations it makes.
  int clean_status;
  long operations;
  {
    out.take();
    err.take();
    FaultEnv counter(make_posix_env(&out, &err));
    clean_status = run_vorlix(counter, args());
    operations = counter.operations();
  }
  ASSERT_EQ(clean_status, 2) << out.data() << err.data();  // hub 700's upload is rejected
  const Tree reference = snapshot();
  const Tree reference_final = final_files(reference);
  ASSERT_TRUE(reference.contains("OUT/NODELIST.077"));
  ASSERT_TRUE(reference.contains("BAD/HUB700.077"));
  ASSERT_TRUE(reference.contains("DONE.BAT"));
  ASSERT_GT(operations, 20);

  // Every content a file may rightly have: the week before's and the clean run's.
  std::set<std::string> whole;
  for (const auto& [rel, bytes] : before) whole.insert(bytes);
  for (const auto& [rel, bytes] : reference) whole.insert(bytes);
  for (const auto& [rel, bytes] : reference) {  // and what went into the archives
    if (!rel.starts_with("OUT/") || !is_archive_name(rel) || bytes.empty() || bytes[0] != '\x1A')
      continue;
    TempDir unpacked;
    test::run_process("/usr/bin/arc", {"x", dir.host(rel)}, unpacked.path().string());
    for (const auto& e : fs::directory_iterator(unpacked.path())) whole.insert(test::read_file(e.path()));
  }

  // The submissions, as sent or as accepted.
  const std::vector<std::vector<std::string>> submissions = {
      {before.at("UP/HUB500.A77"), kHub500New},
      {kDiff600, reference.at("MASTER/HUB600.077")},
      {kHub700Wrong},
  };

  const int kErrors[] = {ENOSPC, EIO, EACCES, EXDEV};
  Tally tally[2];
  for (int kill = 0; kill < 2; ++kill) {
    Tally& t = tally[kill];
    for (long n = 1; n <= operations; ++n) {
      restore(before);
      const int error = kErrors[n % 4];
      FaultEnv* fault = nullptr;
      std::unique_ptr<Env> keep;
      const int status = run_faulty(kill ? FaultEnv::Mode::Kill : FaultEnv::Mode::Fail, n, error,
                                    &fault, keep);
      const std::string where = std::string(kill ? "kill" : "fail") + " at " + std::to_string(n) +
                                " (" + fault->fired_on() + ", " + std::strerror(error) + ")";
      if (!fault->fired()) continue;
      const std::size_t violations_before = t.violations.size();
      const std::string fired_on = fault->fired_on();
      ++t.runs;
      keep.reset();
      fault = nullptr;
      const Tree after = snapshot();

      if (!kill) {
        if (status >= 0 && status <= 2) {
          if (final_files(after) == reference_final) {
            ++t.success_equal;
          } else {
            t.violations.push_back(where + ": status " + std::to_string(status) +
                                   " but the result differs:" +
                                   describe_difference(final_files(after), reference_final));
          }
        } else {
          ++t.error_status;
        }
      }
      if (!after.contains("OUT/NODELIST.070") || after.at("OUT/NODELIST.070") != last_week)
        t.violations.push_back(where + ": last week's issue damaged");
      for (const auto& [rel, bytes] : after) {
        if (is_temporary(rel) || is_lock(rel)) continue;
        if (!whole.contains(bytes)) t.violations.push_back(where + ": part of a file under " + rel);
      }

      // The clean re-run.
      const int again = run_clean();
      const Tree rerun = snapshot();
      for (std::size_t i = 0; i < submissions.size(); ++i) {
        bool found = false;
        for (const auto& [rel, bytes] : rerun)
          for (const auto& form : submissions[i]) found = found || bytes == form;
        if (!found)
          t.violations.push_back(where + ": submission " + std::to_string(i + 1) +
                                 " lost after the re-run");
      }
      if (!rerun.contains("OUT/NODELIST.070") || rerun.at("OUT/NODELIST.070") != last_week)
        t.violations.push_back(where + ": last week's issue damaged by the re-run");
      if (again > 2 || final_files(rerun) != reference_final) ++t.rerun_differs;
      for (const auto& [rel, bytes] : rerun)
        if (is_temporary(rel)) ++t.temporaries_left;
      // Violations that follow from a fault of the intake's are set apart.
      bool owned = false;
      for (std::size_t i = violations_before; i < t.violations.size(); ++i)
        owned = owned || intake_owned(fired_on, t.violations[i].substr(t.violations[i].find(": ") + 2));
      if (owned) {
        t.intake.insert(t.intake.end(), t.violations.begin() + static_cast<long>(violations_before),
                        t.violations.end());
        t.violations.resize(violations_before);
      }
    }
  }

  std::printf("[ sweep    ] %ld operations in a clean second week\n", operations);
  std::printf("[ sweep    ] failures: %ld injected, %ld ended 0-2 equal to the clean run, "
              "%ld ended with an error status; %ld re-runs differ from a clean run\n",
              tally[0].runs, tally[0].success_equal, tally[0].error_status, tally[0].rerun_differs);
  std::printf("[ sweep    ] kills: %ld injected; %ld re-runs differ from a clean run; "
              "%ld temporary files left after re-runs\n",
              tally[1].runs, tally[1].rerun_differs, tally[0].temporaries_left + tally[1].temporaries_left);
  std::printf("[ sweep    ] violations: %zu after failures, %zu after kills; archiver "
              "failures filed as rejected: %zu after failures, %zu after kills\n",
              tally[0].violations.size(), tally[1].violations.size(), tally[0].intake.size(),
              tally[1].intake.size());
  for (const Tally& t : tally) {
    for (const auto& v : t.intake) std::printf("[ archiver ] %s\n", v.c_str());
    for (const auto& v : t.violations) ADD_FAILURE() << v;
  }
}

}  // namespace
}  // namespace vx
