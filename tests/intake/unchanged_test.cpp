// Whether a new list equals the issue already published, and what becomes
// of the new list and of the old generations either way.
#include "intake/unchanged.h"
#include "run/run_abort.h"

#include <gtest/gtest.h>

#include <map>

#include <cerrno>
#include <cstring>

#include "core/fatal.h"
#include "support/fault_env.h"
#include "support/run_fixture.h"

namespace vx {
namespace {

using Files = std::map<std::string, std::string>;

// The day number stays 077 whatever the date, so two first lines made here differ in the date and
// the last word alone. With "12345" the line ends "-- Day number 077 : 12345".
std::string header(const char* date, const char* crc) {
  return std::string(";A Hub 500 Nodelist for ") + date + " -- Day number 077 : " + crc + "\r\n";
}
const std::string kBody = ";S\r\nHub,500,Name,Place,Sysop,1-555-1212,9600,XA\r\n,1,Node,Place,Sysop,1-555-1213,9600\r\n";
// Differs from kBody in one phone number of the same length, 1-555-1213 against 1-555-9999, so the
// file size gives nothing away.
const std::string kBodyChanged = ";S\r\nHub,500,Name,Place,Sysop,1-555-1212,9600,XA\r\n,1,Node,Place,Sysop,1-555-9999,9600\r\n";
// The new list as the list frame leaves it, and older issues of it.
const std::string kNew = header("Friday, March 17, 2000", "12345") + kBody + "\x1A";
// Equal to kNew except for the date in the first line. The comparison has to pass over that date,
// and the date also shows afterwards which of the two files was kept.
const std::string kOldSame = header("Friday, March 10, 2000", "12345") + kBody + "\x1A";
// Same body as kNew, so only the last word of the first line can tell them apart.
const std::string kOldOtherCrc = header("Friday, March 10, 2000", "54321") + kBody + "\x1A";
// Keeps the last word 12345, so the difference shows only when the lines after the first are
// compared.
const std::string kOldChanged = header("Friday, March 10, 2000", "12345") + kBodyChanged + "\x1A";
// Stops after ";S", where kNew goes on with the Hub line. The table uses it once as the old issue
// and once as the new list, and expects "unchanged" both ways.
const std::string kOldShorter = header("Friday, March 10, 2000", "12345") + ";S\r\n\x1A";
const std::string kOlder = header("Friday, March 3, 2000", "11111") + ";S\r\n\x1A";

// Each test compares the new list NODELIST.$$$ with the issues in OUT and checks the directory
// afterwards.
class UnchangedTest : public test::RunTest {
 protected:
  void SetUp() override {
    dir.mkdir("OUT");
    // Must come before the settings below, which are written into the run.
    start();
    run->cfg.output_dir = dir.program("OUT");
    run->cfg.outfile_name = "NODELIST";
    // Newest first: 077 is the issue being made, the others are one, two and three weeks older.
    run->st.day_numbers = {"077", "070", "063", "056"};
  }
  Files output_files() const { return files_in("OUT"); }
  // Files of the output directory as the run finds them: the new list made
  // by the run's own staged list file, the others as they are.
  void put_files(const Files& files) {
    for (const auto& [name, bytes] : files) {
      if (name != "NODELIST.$$$") {
        dir.write("OUT/" + name, bytes);
        continue;
      }
      // The new list has to come from the run's own staged file, because the comparison is handed
      // the run state and not the path of the list. Writing it with dir.write would leave
      // list_file unaware of it.
      StagedFile& made = run->st.list_file;
      ASSERT_TRUE(made.open_named(*env, new_list_path(), StreamMode::Binary).ok());
      ASSERT_TRUE(made.stream().write(bytes.data(), bytes.size()));
      ASSERT_TRUE(made.finish().ok());
    }
  }
  std::string new_list_path() const { return dir.program("OUT") + "\\NODELIST.$$$"; }
};

TEST_F(UnchangedTest, Cases) {
  struct Case {
    const char* what;
    const char* outfile;
    const char* outdiff;
    Files before;
    // 1 when the list counts as unchanged, 0 when the new list is published.
    int result;
    const char* final_name;
    Files after;
  };
  // In the first case NODELIST.070 equals the new list and is renamed to NODELIST.077, 063 is
  // deleted, and 056 stays. The result holds kOldSame, not kNew: the old file lives on under the
  // new number and the new list is dropped.
  const Case cases[] = {
      {"last week's issue equal: it becomes this issue, older ones go", "NODELIST", "",
       {{"NODELIST.070", kOldSame}, {"NODELIST.063", kOlder}, {"NODELIST.056", kOlder}, {"NODELIST.$$$", kNew}},
       1, "NODELIST.077",
       {{"NODELIST.077", kOldSame}, {"NODELIST.056", kOlder}}},
      {"the same issue repeated: both earlier generations go", "NODELIST", "",
       {{"NODELIST.077", kNew}, {"NODELIST.070", kOldSame}, {"NODELIST.063", kOlder}, {"NODELIST.$$$", kNew}},
       1, "NODELIST.077",
       {{"NODELIST.077", kNew}}},
      {"issue of two weeks ago equal: renamed, nothing deleted", "NODELIST", "",
       {{"NODELIST.063", kOldSame}, {"NODELIST.056", kOlder}, {"NODELIST.$$$", kNew}},
       1, "NODELIST.077",
       {{"NODELIST.077", kOldSame}, {"NODELIST.056", kOlder}}},
      {"old issue a leading part of the new one", "NODELIST", "",
       {{"NODELIST.070", kOldShorter}, {"NODELIST.$$$", kNew}},
       1, "NODELIST.077",
       {{"NODELIST.077", kOldShorter}}},
      {"new list a leading part of the old one", "NODELIST", "",
       {{"NODELIST.070", kNew}, {"NODELIST.$$$", kOldShorter}},
       1, "NODELIST.077",
       {{"NODELIST.077", kNew}}},
      {"different CRC field", "NODELIST", "",
       {{"NODELIST.070", kOldOtherCrc}, {"NODELIST.063", kOlder}, {"NODELIST.$$$", kNew}},
       0, "NODELIST.077",
       {{"NODELIST.077", kNew}, {"NODELIST.070", kOldOtherCrc}, {"NODELIST.063", kOlder}}},
      {"a line differs: this issue's old copy is replaced", "NODELIST", "",
       {{"NODELIST.077", kOldChanged}, {"NODELIST.070", kOlder}, {"NODELIST.$$$", kNew}},
       0, "NODELIST.077",
       {{"NODELIST.077", kNew}, {"NODELIST.070", kOlder}}},
      {"first line without a blank", "NODELIST", "",
       {{"NODELIST.070", "HEADER\r\n" + kBody}, {"NODELIST.$$$", "HEADER\r\n" + kBody + "\x1A"}},
       0, "NODELIST.077",
       {{"NODELIST.077", "HEADER\r\n" + kBody + "\x1A"}, {"NODELIST.070", "HEADER\r\n" + kBody}}},
      {"empty old issue", "NODELIST", "",
       {{"NODELIST.070", ""}, {"NODELIST.$$$", kNew}},
       0, "NODELIST.077",
       {{"NODELIST.077", kNew}, {"NODELIST.070", ""}}},
      {"OUTDIFF set: never compared", "NODELIST", "NODEDIFF",
       {{"NODELIST.077", kNew}, {"NODELIST.070", kOldSame}, {"NODELIST.$$$", kNew}},
       0, "NODELIST.077",
       {{"NODELIST.077", kNew}, {"NODELIST.070", kOldSame}}},
      {"no earlier issue", "NODELIST", "",
       {{"NODELIST.$$$", kNew}},
       0, "NODELIST.077",
       {{"NODELIST.077", kNew}}},
      {"explicit extension, equal: the old file stays", "NODELIST.TXT", "",
       {{"NODELIST.TXT", kOldSame}, {"NODELIST.070", kOlder}, {"NODELIST.$$$", kNew}},
       1, "NODELIST.TXT",
       {{"NODELIST.TXT", kOldSame}, {"NODELIST.070", kOlder}}},
      {"explicit extension, changed: the new list takes its place", "NODELIST.TXT", "",
       {{"NODELIST.TXT", kOldChanged}, {"NODELIST.070", kOlder}, {"NODELIST.$$$", kNew}},
       0, "NODELIST.TXT",
       {{"NODELIST.TXT", kNew}, {"NODELIST.070", kOlder}}},
      {"explicit extension, no old file", "NODELIST.TXT", "",
       {{"NODELIST.$$$", kNew}},
       0, "NODELIST.TXT",
       {{"NODELIST.TXT", kNew}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty directory, or files left by the case before would show up in
    // the final comparison.
    std::filesystem::remove_all(dir.host("OUT"));
    dir.mkdir("OUT");
    put_files(c.before);
    run->cfg.outfile_name = c.outfile;
    run->cfg.outdiff_name = c.outdiff;
    // Filled beforehand so that the checks prove both are set on every path, the extension also
    // being cleared when the name has none.
    std::string list_path = "left over";
    std::string outfile_ext = "left over";

    const NewList result = or_abort(compare_with_previous_output(run->env, run->cfg, run->st, list_path, outfile_ext));

    EXPECT_EQ(result == NewList::Unchanged, c.result == 1);
    EXPECT_EQ(list_path, dir.program("OUT") + "\\" + c.final_name);
    EXPECT_EQ(outfile_ext, std::string(c.outfile) == "NODELIST.TXT" ? "TXT" : "");
    // Compares names and contents of the whole directory, so a NODELIST.$$$ left behind fails the
    // case too.
    EXPECT_EQ(output_files(), c.after);
    EXPECT_EQ(out.take(), c.result ? "Unchanged output file will NOT be submitted.\n" : "");
  }
}

TEST_F(UnchangedTest, MissingNewListEndsTheRunBeforeAnythingIsDeleted) {
  dir.write("OUT/NODELIST.077", kOldSame);
  // Made by the run, then gone.
  put_files({{"NODELIST.$$$", kNew}});
  std::filesystem::remove(dir.host("OUT/NODELIST.$$$"));
  const std::string temp = new_list_path();
  // With OUTDIFF set the lists are not compared, yet the missing new list must still be noticed.
  // Both ways the published issue has to survive.
  for (const char* outdiff : {"", "NODEDIFF"}) {
    SCOPED_TRACE(outdiff);
    run->cfg.outdiff_name = outdiff;
    std::string list_path;
    std::string outfile_ext;
    try {
      or_abort(compare_with_previous_output(run->env, run->cfg, run->st, list_path, outfile_ext));
      FAIL() << "no abort";
    } catch (const FatalAbort& abort) {
      EXPECT_EQ(abort.code, 254);
      EXPECT_EQ(abort.message,
                dir.shown("Unable to open new list \"" + temp + "\" for input -- No such file or directory\n"));
    }
    EXPECT_EQ(output_files(), (Files{{"NODELIST.077", kOldSame}}));
  }
}

// Every rename and removal of an unchanged week, failing in turn: the run
// ends with 254 and the host's reason, never as a week that went well.
TEST_F(UnchangedTest, AFailedRenameOrRemovalEndsTheRunWith254) {
  // The old issue of two weeks ago is equal, so a run without faults renames 063 to 077 and the
  // new list goes away.
  const Files before = {{"NODELIST.063", kOldSame}, {"NODELIST.056", kOlder}, {"NODELIST.$$$", kNew}};
  long made_by_setup = 0;
  // Sets up a fresh run and compares once, with operation number "at" of the comparison failing; 0
  // means no fault. "faults" is taken before the Env is moved into the run, since "wrapped" is
  // empty afterwards.
  auto attempt = [&](long at, test::FaultEnv*& faults) {
    for (const auto& [name, text] : files_in("OUT")) std::filesystem::remove(dir.path() / "OUT" / name);
    auto wrapped = std::make_unique<test::FaultEnv>(make_posix_env(&out, &err));
    faults = wrapped.get();
    start(std::move(wrapped));
    run->cfg.output_dir = dir.program("OUT");
    run->cfg.outfile_name = "NODELIST";
    run->st.day_numbers = {"077", "070", "063", "056"};
    put_files(before);
    // Counted from the comparison on.
    made_by_setup = faults->operations();
    // The counter already includes the operations of put_files. If those were 6, "at" 1 makes
    // number 7 fail, the first one of the comparison.
    if (at != 0) faults->fail_at(made_by_setup + at, EIO);
    std::string list_path;
    std::string outfile_ext;
    return or_abort(compare_with_previous_output(run->env, run->cfg, run->st, list_path, outfile_ext));
  };
  test::FaultEnv* faults = nullptr;
  // The run without faults proves the set-up and gives the number of operations to go through
  // below.
  ASSERT_EQ(attempt(0, faults), NewList::Unchanged);
  const long operations = faults->operations() - made_by_setup;
  // Counts renames and removals that failed without ending the run, so it has to stay 0.
  int failed_changes = 0;
  for (long at = 1; at <= operations; ++at) {
    try {
      attempt(at, faults);
    } catch (const FatalAbort& abort) {
      EXPECT_EQ(abort.code, 254) << abort.message;
      EXPECT_NE(abort.message.find(std::strerror(EIO)), std::string::npos) << abort.message;
      // The run ended with 254 and the host's reason, which is right for a failure of any
      // operation.
      continue;
    }
    // Reached only when the run went on despite the fault. That is accepted for other operations,
    // whose result is not checked here, but not for one whose description begins with "remove" or
    // "rename".
    const std::string& on = faults->fired_on();
    EXPECT_FALSE(on.rfind("remove", 0) == 0 || on.rfind("rename", 0) == 0) << on << " failed unseen";
    if (on.rfind("remove", 0) == 0 || on.rfind("rename", 0) == 0) ++failed_changes;
  }
  EXPECT_EQ(failed_changes, 0);
}

}  // namespace
}  // namespace vx
