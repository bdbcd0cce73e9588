// The history file of the report directory: one JSON object a run, read
// back for the page; a missing or damaged file never stops the run.
#include <gtest/gtest.h>

#include "support/fault_env.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "report/history.h"
#include "report/report_page.h"
#include "support/run_fixture.h"

namespace vx {
namespace {

class ReportHistory : public test::RunTest {
 protected:
  void SetUp() override {
    dir.mkdir("REP");
    start();
    run->cfg.report_dir = dir.program("REP");
    run->cfg.outfile_name = "REGION93";
    run->st.day_numbers = {"345", "338", "331", "324"};
    run->st.publication.year = 2026;
    run->st.publication.mon = 11;
    run->st.publication.mday = 11;
    TableOutcome hub;
    hub.kind = 3;
    hub.number = 9301;
    hub.table_name = "NET9301";
    SearchStep step;
    step.source = 1;
    step.file = "NET9301.TXT";
    step.refused = 2;
    step.severity = Severity::kRefused;
    hub.steps.push_back(step);
    run->summary.lines.push_back(hub);
    TableOutcome gone;
    gone.kind = 3;
    gone.number = 9302;
    gone.table_name = "NET9302";
    gone.found_none = true;
    run->summary.lines.push_back(gone);
  }
  std::string history_text() const { return dir.read("REP/history.jsonl"); }
  ReportSource source() const { return {run->cfg, run->st, run->summary}; }
};

TEST_F(ReportHistory, EachRunAddsOneLineThatReadsBack) {
  const std::string line = history_json(source(), "2026-12-11 10:00", 1, "processing");
  EXPECT_EQ(line,
            "{\"date\":\"2026-12-11\",\"issue\":\"345\",\"list\":\"REGION93\",\"run\":\"2026-12-11 10:00\","
            "\"mode\":\"processing\",\"kind\":\"processing\",\"status\":1,\"entries\":0,\"refused\":0,"
            "\"messages\":0,\"lines\":["
            "{\"kind\":\"Network\",\"number\":9301,\"file\":\"NET9301\",\"outcome\":\"sent\",\"refused\":2,"
            "\"text\":\"received NET9301.TXT (plain file, uploads); 2 entries refused\",\"entries\":0,\"notices\":[]},"
            "{\"kind\":\"Network\",\"number\":9302,\"file\":\"NET9302\",\"outcome\":\"missing\",\"refused\":0,"
            "\"text\":\"no file found\",\"entries\":0,\"notices\":[]}]}");

  // No file yet: a warning, and the history begins with this run.
  bool failed = false;
  std::vector<HistoryRun> runs = update_history(*env, source(), "2026-12-11 10:00", 1, failed);
  EXPECT_FALSE(failed);
  EXPECT_NE(err.data().find("No history file"), std::string::npos) << err.data();
  EXPECT_EQ(history_text(), line + "\n");
  ASSERT_EQ(runs.size(), 1u);

  // The next run is added behind it, and both come back.
  run->st.day_numbers[0] = "352";
  run->st.publication.mday = 18;
  runs = update_history(*env, source(), "2026-12-18 10:00", 1, failed);
  EXPECT_FALSE(failed);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].date, "2026-12-11");
  EXPECT_EQ(runs[1].issue, "352");
  ASSERT_EQ(runs[1].lines.size(), 2u);
  EXPECT_EQ(runs[1].lines[0].outcome, "sent");
  EXPECT_EQ(runs[1].lines[0].refused, 2);
  EXPECT_EQ(runs[0].kind, "processing");
  EXPECT_EQ(runs[1].kind, "processing");
  EXPECT_EQ(runs[1].run_time, "2026-12-18 10:00");
  EXPECT_EQ(runs[1].status, 1);
  // The same issue run again is a rerun; a checking run is one whatever
  // came before it.
  runs = update_history(*env, source(), "2026-12-18 11:00", 0, failed);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2].kind, "rerun");
  run->cfg.process_mode = ProcessMode::Checking;
  runs = update_history(*env, source(), "2026-12-18 12:00", 3, failed);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[3].kind, "checking");
  EXPECT_EQ(runs[3].lines[1].text, "nothing received");
  // A run that stops on the way says so, and why; it made no list, so the
  // next processing run of the issue is no rerun of it.
  run->cfg.process_mode = ProcessMode::Normal;
  run->st.day_numbers[0] = "359";
  run->st.publication.mday = 25;
  runs = update_history(*env, source(), "2026-12-25 10:00", 254, failed, "Unable to read directory \"UP\"");
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[4].kind, "stopped");
  EXPECT_FALSE(runs[4].makes_list());
  EXPECT_NE(history_text().find("\"kind\":\"stopped\",\"stopped\":\"Unable to read directory \\\"UP\\\"\",\"status\":254"),
            std::string::npos)
      << history_text();
  runs = update_history(*env, source(), "2026-12-25 11:00", 0, failed);
  EXPECT_EQ(runs[5].kind, "processing");
  EXPECT_EQ(runs[4].stopped, "Unable to read directory \"UP\"");

  // Lines of a history written before runs had kinds take theirs from the mode.
  std::vector<HistoryRun> old_lines;
  EXPECT_TRUE(parse_history("{\"date\":\"2026-12-04\",\"issue\":\"338\",\"mode\":\"checking\",\"lines\":[]}\n"
                            "{\"date\":\"2026-12-04\",\"issue\":\"338\",\"mode\":\"processing\",\"lines\":[]}\n",
                            old_lines, nullptr));
  ASSERT_EQ(old_lines.size(), 2u);
  EXPECT_EQ(old_lines[0].kind, "checking");
  EXPECT_EQ(old_lines[1].kind, "processing");
  std::vector<HistoryRun> read_back;
  EXPECT_TRUE(parse_history(history_text(), read_back, nullptr));
  EXPECT_EQ(read_back.size(), 6u);
  EXPECT_EQ(test::names_in(dir.path() / "REP"), (std::set<std::string>{"history.jsonl"}));
}

TEST_F(ReportHistory, DamagedFileIsKeptAsideAndANewHistoryBegins) {
  const std::string good = history_json(source(), "2026-12-04 10:00", 0, "processing");
  const std::string damaged = good + "\n{\"date\":\"2026-12-05\",\"issue\":\"339\",\"lines\":[{\"kind\":3}]}\n";
  dir.write("REP/history.jsonl", damaged);
  bool failed = false;
  const std::vector<HistoryRun> runs = update_history(*env, source(), "2026-12-11 10:00", 0, failed);
  EXPECT_FALSE(failed);  // a damaged history is a warning
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(err.data().find("is damaged (line 2)"), std::string::npos) << err.data();
  EXPECT_EQ(dir.read("REP/history.bad"), damaged);
  EXPECT_EQ(history_text(), history_json(source(), "2026-12-11 10:00", 0, "processing") + "\n");
}

// A second damaged history never replaces the first one set aside: it
// takes the next free name, and both stay.
TEST_F(ReportHistory, ASecondDamagedHistoryTakesAFreeName) {
  dir.write("REP/history.bad", "the first damaged history\n");
  dir.write("REP/history.jsonl", "not a run\n");
  bool failed = false;
  update_history(*env, source(), "2026-12-11 10:00", 0, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(dir.read("REP/history.bad"), "the first damaged history\n");
  EXPECT_EQ(dir.read("REP/history.bad.1"), "not a run\n");
  EXPECT_NE(err.data().find("it is kept as \"" + dir.host("REP/history.bad.1") + "\""), std::string::npos)
      << err.data();
}

// With every name from history.bad to history.bad.999 taken, a damaged
// history cannot be set aside: it is said, the history stays as it was and
// is not updated, and the run goes on (a report's history never stops it);
// its record lacks this run, so the run does not end as a clean one.
TEST_F(ReportHistory, NoFreeNameToSetAsideLeavesTheHistoryAlone) {
  dir.write("REP/history.bad", "kept\n");
  for (int n = 1; n <= 999; ++n) dir.write("REP/history.bad." + std::to_string(n), "kept\n");
  dir.write("REP/history.jsonl", "not a run\n");
  bool failed = false;
  const std::vector<HistoryRun> runs = update_history(*env, source(), "2026-12-11 10:00", 0, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(runs.size(), 1u);  // this run alone
  EXPECT_EQ(history_text(), "not a run\n");
  EXPECT_NE(err.data().find("The history file \"" + dir.host("REP/history.jsonl") +
                            "\" is damaged (line 1) and cannot be set aside -- No free name for history.bad in " +
                            dir.host("REP") + "; it is not updated\n"),
            std::string::npos)
      << err.data();
}

// Only the end of a long history is read: the runs of the weeks the page
// shows (and a few more), whatever lies before them, even a damaged line;
// the new run is appended behind what was there, byte for byte.
TEST_F(ReportHistory, OnlyTheLastWeeksAreReadAndTheRunIsAppended) {
  std::string text = "a damaged line far back, never read\n";
  const int weeks = 3000;
  for (int w = 0; w < weeks; ++w) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1970 + w / 300, 1 + (w / 25) % 12, 1 + w % 25);
    text += "{\"date\":\"" + std::string(date) + "\",\"issue\":\"001\",\"lines\":[]}\n";
  }
  dir.write("REP/history.jsonl", text);
  bool failed = false;
  const std::vector<HistoryRun> runs = update_history(*env, source(), "2026-12-11 10:00", 0, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(err.data(), "");
  EXPECT_GT(runs.size(), kHistoryWeeks);
  EXPECT_LT(runs.size(), 3000u);  // not the whole history
  EXPECT_EQ(runs.back().date, "2026-12-11");
  EXPECT_EQ(history_text(), text + history_json(source(), "2026-12-11 10:00", 0, "processing") + "\n");
}

// A last line cut short (a run stopped while it added it) is dropped, and
// the history goes on behind the runs before it; a damaged line among the
// runs read is found by its line number in the file.
TEST_F(ReportHistory, ALastLineCutShortIsDropped) {
  const std::string good = history_json(source(), "2026-12-04 10:00", 0, "processing") + "\n";
  dir.write("REP/history.jsonl", good + good.substr(0, 40));
  bool failed = false;
  std::vector<HistoryRun> runs = update_history(*env, source(), "2026-12-11 10:00", 0, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(history_text(), good + history_json(source(), "2026-12-11 10:00", 0, "rerun") + "\n");

  dir.write("REP/history.jsonl", good + good + "{\"broken\n" + good);
  runs = update_history(*env, source(), "2026-12-18 10:00", 0, failed);
  EXPECT_NE(err.data().find("is damaged (line 3)"), std::string::npos) << err.data();
  EXPECT_EQ(runs.size(), 1u);
}

// A history that is there but cannot be written, or cannot be read (written
// to, it would lose what was not read), is no warning: the run is told, the
// file keeps what it held, and the record of the run failed. The next run
// goes on from what was kept.
TEST_F(ReportHistory, AHistoryThatCannotBeWrittenOrReadFailsTheReport) {
  struct Case {
    const char* what;
    test::FaultPredicate when;
    int error;
    std::string said_before;  // what is said before the history's path, and after it
    std::string said_after;
  };
  const Case cases[] = {
      {"a disk on which nothing more can be written",
       [](const test::FaultOperation& op) { return op.op == test::FaultOp::Open && op.access != Access::Read; },
       ENOSPC, "Unable to write the history file \"", "\" -- No space left on device"},
      {"a history whose reading fails", test::fault_on(test::FaultOp::Read, "history.jsonl"), EIO,
       "Unable to read the history file \"", "\" -- Input/output error; it is not updated"},
  };
  const std::string kept = history_json(source(), "2026-12-04 10:00", 0, "processing") + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("REP/history.jsonl", kept);
    err.take();
    test::FaultEnv faulty(make_posix_env(&out, &err));
    faulty.fail_matching(c.when, c.error);
    vx::Run on_faulty(faulty);
    on_faulty.cfg.report_dir = run->cfg.report_dir;
    on_faulty.cfg.outfile_name = run->cfg.outfile_name;
    on_faulty.summary = run->summary;
    on_faulty.st.day_numbers = run->st.day_numbers;
    on_faulty.st.publication = run->st.publication;
    bool failed = false;
    update_history(faulty, {on_faulty.cfg, on_faulty.st, on_faulty.summary}, "2026-12-11 10:00", 0, failed);
    EXPECT_TRUE(failed);
    EXPECT_NE(err.data().find(c.said_before + dir.host("REP/history.jsonl") + c.said_after), std::string::npos)
        << err.data();
    EXPECT_EQ(history_text(), kept);
    // The next run, on a host that works again, adds its line to what was kept.
    bool next_failed = false;
    update_history(*env, source(), "2026-12-12 10:00", 0, next_failed);
    EXPECT_FALSE(next_failed);
    EXPECT_EQ(history_text(), kept + history_json(source(), "2026-12-12 10:00", 0, "rerun") + "\n");
  }
}

TEST(ReportHistoryParse, LinesThatAreNotRunsAreFound) {
  struct Case {
    std::string text;
    bool ok;
    long bad_line;
  };
  // The smallest line that counts as a run: date, issue and a list of lines. Mode, status and the
  // counts may be absent.
  const std::string run = "{\"date\":\"2026-12-04\",\"issue\":\"338\",\"lines\":[]}";
  // Blank lines and CR LF endings are accepted, and a last line without a line end is still
  // checked. Cutting three characters takes off "[]}", which leaves "lines" without a value.
  const Case cases[] = {
      {"", true, 0},
      {run + "\n\n" + run + "\r\n", true, 0},
      {run + "\nnot json\n", false, 2},
      {"[1,2]\n", false, 1},
      {"{\"date\":\"2026-12-04\",\"lines\":[]}\n", false, 1},                       // no issue
      {"{\"date\":\"2026-12-04\",\"issue\":\"338\",\"lines\":{}}\n", false, 1},     // lines not a list
      {"{\"date\":\"2026-12-04\",\"issue\":\"338\",\"lines\":[{\"kind\":\"Hub\",\"number\":\"5\",\"outcome\":\"sent\"}]}",
       false, 1},                                                                   // number as text
      {run.substr(0, run.size() - 3), false, 1},                                    // cut short
  };
  for (const Case& c : cases) {
    std::vector<HistoryRun> runs;
    // Good texts expect 0 here, the starting value, so line numbers reported for bad ones count
    // from 1.
    long bad = 0;
    EXPECT_EQ(parse_history(c.text, runs, &bad), c.ok) << c.text;
    EXPECT_EQ(bad, c.bad_line) << c.text;
  }
}

// A week's cell: an update taken counts before one refused, one refused
// before the kept copy, that before nothing; checking runs of the week count.
TEST(ReportHistoryWeek, OutcomesOfTheWeeksRunsCombine) {
  const auto week_run = [](const std::string& date, const std::string& outcome, int refused) {
    HistoryRun h;
    h.date = date;
    h.lines.push_back({"Hub", 500, "HUB500", outcome, refused, "", -1, {}});
    return h;
  };
  const std::vector<HistoryRun> runs = {
      week_run("2026-12-04", "missing", 0),   week_run("2026-12-04", "refused", 0),
      week_run("2026-12-04", "unchanged", 0), week_run("2026-12-11", "missing", 0),
      week_run("2026-12-11", "sent", 3),      week_run("2026-12-11", "refused", 0),
  };
  int refused = -1;
  EXPECT_EQ(week_outcome(runs, "2026-12-04", "Hub", 500, &refused), "refused");
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(week_outcome(runs, "2026-12-11", "Hub", 500, &refused), "sent");
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(week_outcome(runs, "2026-12-11", "Hub", 600, &refused), "not listed");
  EXPECT_EQ(week_outcome(runs, "2026-12-18", "Hub", 500, nullptr), "not listed");
}

}  // namespace
}  // namespace vx
