// What a run that was stopped (killed, or its host gone) leaves behind, and
// single odd entries: the next run clears or passes over each, and does
// the week.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {

constexpr long long kStoppedClock = 953121600;  // kNow

// The id of a process that has ended (and been reaped): no process runs
// under it now.
long ended_process_id() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<long>(child);
}

class StoppedRuns : public IntakeTree {
 protected:
  StoppedRuns() { dir.mkdir("NL/OUTBOUND"); }
  static std::string outbound() { return "SUBMIT 1:1/0 HOLD\nOUTBOUND OUTBOUND\n"; }
};

// The busy flag a killed run left (its process id in it) holds nothing: the
// next week's run removes it with a line and publishes at once, without
// waiting for it; its own flag says whose it is while it is held.
TEST_F(StoppedRuns, BusyFlagOfAKilledRunIsRemovedAndTheWeekPublished) {
  const long dead = ended_process_id();
  write("NL/OUTBOUND/00010000.bsy", std::to_string(dead) + "\n");
  write("NL/UP/HUB500.TXT", hub500_in());

  const auto started = std::chrono::steady_clock::now();
  const auto result = run_net(kHub500Table, {}, outbound());
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_LT(took, std::chrono::seconds(30));  // the wait for a held flag is a minute
  EXPECT_NE(result.out.find(host_paths("Removing busy flag C:\\NL\\OUTBOUND\\00010000.bsy: process " +
                                           std::to_string(dead) + ", which made it, no longer runs\n",
                                       dir.path().string())),
            std::string::npos)
      << result.out;
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list())));
  EXPECT_EQ(read("NL/OUTBOUND/00010000.hlo"), dir.host("NL/OUT/NODELIST.077") + "\n");
  EXPECT_FALSE(dir.exists("NL/OUTBOUND/00010000.bsy"));
  // The line comes before anything was taken in.
  EXPECT_LT(result.out.find("Removing busy flag"), result.out.find("Processing Hub"));
}

// Leftovers of a stopped run under the program's own temporary names (an
// archive being packed beside the issue, files being written whole, an
// unpacking directory) are removed once the lock is held, each with a line.
TEST_F(StoppedRuns, TemporaryFilesOfAStoppedRunAreCleared) {
  write("NL/OUT/.vorlix-zip-Ab12Cd", "half an archive");
  write("NL/OUT/~NODELIST.077~", "half a list");
  write("NL/MASTER/~HUB500.077~", "half a copy");
  write("NL/MSG/~1.MSG~", "half a message");
  write("NL/UP/.vorlix-unpack-Xy34Zw/FILES/HUB500.077", "a member never taken");
  write("NL/UP/HUB500.TXT", hub500_in());

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  for (const char* left : {"C:\\NL\\OUT\\.vorlix-zip-Ab12Cd", "C:\\NL\\OUT\\~NODELIST.077~",
                           "C:\\NL\\MASTER\\~HUB500.077~", "C:\\NL\\MSG\\~1.MSG~"}) {
    EXPECT_NE(result.out.find(host_paths(std::string("Removing \"") + left + "\", left by a run that was stopped\n",
                                         dir.path().string())),
              std::string::npos)
        << left << "\n"
        << result.out;
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.077", "NL/MSG/1.MSG", "NL/NET.CTL",
                                               "NL/OUT/NODELIST.077"}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NL/UP/.vorlix-unpack-Xy34Zw"));
}

// A run killed while it unpacked hub 500's archive of last week: the next
// run (a week later, the hub's newer archive beside it) takes the newer
// archive, files what is left of the old one as bad, and publishes nothing
// of last week nor leaves anything lying. Where the kill came: after the
// archive was taken into the unpacking directory, before its member was
// moved out (the run finishes the unpacking first); after the member was
// moved out, the archive still beside it (what a run that removed the
// archive only afterwards could leave). An unpacking finished is said by
// the name of what it gave.
TEST_F(StoppedRuns, UnpackingStoppedMidwayAndTheNextWeeksNewerUpload) {
  const std::string old_zip = test::make_zip({{"HUB500.070", hub_line_in(500)}});
  const long long week_before = kStoppedClock - 7 * 24 * 3600;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> left;  // file, bytes; changed a week before
    std::vector<std::string> bad;
    const char* finished;  // the member the run says it finished unpacking, or nullptr
  };
  const Case cases[] = {
      {"archive taken, member not moved",
       {{"NL/UP/.vorlix-unpack-Qw56Er/TAKEN", old_zip}, {"NL/UP/.vorlix-unpack-Qw56Er/FILES/HUB500.070", hub_line_in(500)}},
       {"NL/BAD/HUB500.070"},
       "C:\\NL\\UP\\HUB500.070"},
      {"member moved, archive still there",
       {{"NL/UP/HUB500.070", hub_line_in(500)}, {"NL/UP/HUB500.Z70", old_zip}},
       {"NL/BAD/HUB500.070", "NL/BAD/HUB500.Z70"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path() / "NL");
    for (const char* d : {"NL/MASTER", "NL/OUT", "NL/UP", "NL/MAIL", "NL/UPD", "NL/BAD", "NL/MSG"}) dir.mkdir(d);
    for (const auto& [file, bytes] : c.left) {
      write(file, bytes);
      changed_at(file, week_before);
    }
    write("NL/UP/HUB500.Z77", test::make_zip({{"HUB500.077", hub500_in()}}));
    changed_at("NL/UP/HUB500.Z77", kStoppedClock - 3600);

    const auto result = run_net(kHub500Table);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list())));
    EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
    std::vector<std::string> expected = c.bad;
    for (const char* f : {"NL/MASTER/HUB500.077", "NL/MSG/1.MSG", "NL/NET.CTL", "NL/OUT/NODELIST.077"})
      expected.emplace_back(f);
    EXPECT_EQ(files(), expected);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "NL/UP"));
    const std::string::size_type said = result.out.find("Finishing the unpacking of");
    if (c.finished == nullptr) {
      EXPECT_EQ(said, std::string::npos) << result.out;
      continue;
    }
    EXPECT_NE(result.out.find(host_paths(std::string("Finishing the unpacking of \"") + c.finished +
                                             "\" left by a run that was stopped\n",
                                         dir.path().string())),
              std::string::npos)
        << result.out;
    // Before anything is taken in.
    EXPECT_LT(said, result.out.find("Processing Hub"));
  }
}

// One odd entry does not stop the weeks: a directory and a link where the
// next message numbers would go are passed over.
TEST_F(StoppedRuns, TakenMessageNumbersArePassedOver) {
  dir.mkdir("NL/MSG/1.MSG");
  std::filesystem::create_symlink("/nonexistent/elsewhere", dir.path() / "NL/MSG/2.MSG");
  write("NL/UP/HUB500.TXT", hub500_in());

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find(host_paths("Passing over message number 1: \"C:\\NL\\MSG\\1.MSG\" is taken\n"
                                       "Passing over message number 2: \"C:\\NL\\MSG\\2.MSG\" is taken\n",
                                       dir.path().string())),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Receipt 3.MSG to 1:100/500\n"), std::string::npos) << result.out;
  EXPECT_EQ(read("NL/MSG/3.MSG"), notification({"HUB500.TXT received", 100, 500}, receipt_body("HUB500.TXT")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "NL/MSG/1.MSG"));
}

// A history that cannot be read (here a directory) is set aside under a
// free name and a new one begins; the run does its week and does not fail.
TEST_F(StoppedRuns, HistoryThatIsNoFileIsSetAside) {
  dir.mkdir("NL/REPORT");
  dir.mkdir("NL/REPORT/history.jsonl");
  write("NL/REPORT/history.bad", "an older damaged history\n");
  write("NL/UP/HUB500.TXT", hub500_in());

  const auto result = run_net(kHub500Table, {}, "REPORT REPORT\n");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.err.find(host_paths("WARNING -- The history file \"C:\\NL\\REPORT\\history.jsonl\" is not a plain "
                                       "file: it is kept as \"C:\\NL\\REPORT\\history.bad.1\" and a new history "
                                       "begins\n",
                                       dir.path().string())),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "NL/REPORT/history.bad.1"));
  EXPECT_EQ(read("NL/REPORT/history.bad"), "an older damaged history\n");
  EXPECT_NE(read("NL/REPORT/history.jsonl").find("\"issue\":\"077\""), std::string::npos);
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list())));
}

}  // namespace
}  // namespace vx::e2e
