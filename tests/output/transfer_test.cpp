// Filing files away: destination naming, the console line, replacing an
// existing file, moves that must fall back to copying, and copies.
#include "output/transfer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>

#include "core/fatal.h"
#include "support/fault_env.h"
#include "support/run_fixture.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::ScopedEnvVar;

// Renames through the run's environment, refused or not.
long transfer_renames(const test::FaultEnv& env) { return env.count(test::fault_on(test::FaultOp::Rename)); }

// Refuses renames as a rename to another drive is refused.
void transfer_refuse_renames(test::FaultEnv& env) { env.fail_matching(test::fault_on(test::FaultOp::Rename), EXDEV); }

// Runs on an environment that counts and can refuse operations. SetUp does not start the run: each
// test calls start itself, so that it can first change the environment variables.
class TransferTest : public test::RunTest {
 protected:
  void SetUp() override {
    dir.mkdir("UPLOADS");
    dir.mkdir("MASTER");
  }
  // Hides the base class's start, which is called from here with the wrapped environment. Until
  // this has run, watch is null and cannot be used to refuse renames.
  void start() {
    auto made = std::make_unique<test::FaultEnv>(make_posix_env(&out, &err));
    // Must come before the move below, after which made is empty.
    watch = made.get();
    RunTest::start(std::move(made));
    // 17 March 2000 is day 31 + 29 + 17 = 77, and the others lie a week apart before it. The tests
    // pass the first one as the issue's day number.
    run->st.day_numbers = {"077", "070", "063", "056"};
  }

  ScopedEnvVar now_{"VORLIX_NOW", "953251200"};  // Friday 17 March 2000
  ScopedEnvVar drive_d_{"VORLIX_DRIVE_D", std::nullopt};
  test::FaultEnv* watch = nullptr;  // the environment of the run
};

const std::string kSegment = ";A segment\r\nHub,500,Name,Place,Sysop,1-555-1212,9600,XA\r\n\x1A";
// The segment without its final 0x1A. Transfer::Copy drops that mark while a move keeps it, so
// comparing with one or the other shows which way the file went.
const std::string kSegmentCopied = ";A segment\r\nHub,500,Name,Place,Sysop,1-555-1212,9600,XA\r\n";

TEST_F(TransferTest, DestinationNamingAndConsoleLine) {
  struct Case {
    const char* what;
    Transfer how;
    const char* dest_dir;  // below the temporary directory
    bool trailing_separator;
    const char* dest_name;
    const char* dest;  // below the temporary directory
  };
  const Case cases[] = {
      {"generic name takes this issue's day number", Transfer::Move, "MASTER", false, "HUB500", "MASTER/HUB500.077"},
      {"explicit extension is used unchanged", Transfer::Move, "MASTER", false, "HUB500.TXT", "MASTER/HUB500.TXT"},
      {"directory already ending in a separator", Transfer::Move, "MASTER", true, "HUB500", "MASTER/HUB500.077"},
      {"copy", Transfer::Copy, "MASTER", false, "HUB500", "MASTER/HUB500.077"},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Three of the cases end at the same name, so the directory is emptied to keep one case's file
    // from satisfying the next.
    std::filesystem::remove_all(dir.host("MASTER"));
    dir.mkdir("MASTER");
    dir.write("UPLOADS/HUB500.123", kSegment);
    const std::string source = dir.program("UPLOADS/HUB500.123");
    std::string dest_dir = dir.program(c.dest_dir) + (c.trailing_separator ? "\\" : "");
    // The count runs on over all cases, so a copy is checked against its value just before the
    // call.
    const long renames_before = transfer_renames(*watch);

    or_abort(transfer_file(run->env, run->st.day_numbers[0], c.how, source, dest_dir, c.dest_name));

    const std::string word = c.how == Transfer::Copy ? "Copying" : "Moving";
    EXPECT_EQ(out.take(), dir.shown(word + " \"" + source + "\" to \"" + dir.program(c.dest) + "\"\n"));
    ASSERT_TRUE(dir.exists(c.dest));
    if (c.how == Transfer::Copy) {
      EXPECT_EQ(transfer_renames(*watch), renames_before) << "a copy never renames";
      EXPECT_EQ(dir.read("UPLOADS/HUB500.123"), kSegment);
      EXPECT_EQ(dir.read(c.dest), kSegmentCopied);
    } else {
      EXPECT_FALSE(dir.exists("UPLOADS/HUB500.123"));
      EXPECT_EQ(dir.read(c.dest), kSegment) << "a rename keeps every byte";
    }
  }
}

TEST_F(TransferTest, ExistingDestinationIsReplaced) {
  start();
  dir.write("UPLOADS/HUB500.123", kSegment);
  dir.write("MASTER/HUB500.077", "last week's copy\r\n");
  or_abort(transfer_file(run->env, run->st.day_numbers[0], Transfer::Move, dir.program("UPLOADS/HUB500.123"), dir.program("MASTER"), "HUB500"));
  // The final 0x1A is still there, so the segment took the old file's place whole, with nothing of
  // the earlier content left.
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kSegment);
  EXPECT_FALSE(dir.exists("UPLOADS/HUB500.123"));
}

TEST_F(TransferTest, SameFileUnderAnotherSpellingIsLeftAlone) {
  start();
  dir.write("MASTER/HUB500.077", kSegment);
  std::string lower = dir.program("MASTER/HUB500.077");
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string slashes = dir.program("MASTER/HUB500.077");
  for (char& ch : slashes)
    if (ch == '\\') ch = '/';
  for (const std::string& source : {lower, slashes}) {
    for (Transfer how : {Transfer::Move, Transfer::Copy}) {
      SCOPED_TRACE(source + (how == Transfer::Copy ? " copy" : " move"));
      or_abort(transfer_file(run->env, run->st.day_numbers[0], how, source, dir.program("MASTER"), "HUB500"));
      EXPECT_EQ(out.take(), "");
      // The file must neither vanish, as the source of a move would, nor lose its final 0x1A, as
      // it would in a copy. The empty console output shows that the transfer was not even
      // announced.
      EXPECT_EQ(dir.read("MASTER/HUB500.077"), kSegment);
    }
  }
}

TEST_F(TransferTest, SameFileByRelativePathIsLeftAlone) {
  start();
  dir.write("MASTER/HUB500.077", kSegment);
  ASSERT_TRUE(env->set_current_drive('C'));
  // With the drive and directory set, the bare name "hub500.077" means the destination itself,
  // although the two strings share neither directory nor letter case.
  ASSERT_TRUE(env->change_dir(dir.program("MASTER")));
  or_abort(transfer_file(run->env, run->st.day_numbers[0], Transfer::Move, "hub500.077", dir.program("MASTER"), "HUB500"));
  EXPECT_EQ(out.take(), "");
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kSegment);
}

TEST_F(TransferTest, PathsOnAMissingDriveAreNotTakenForTheSameFile) {
  start();
  try {
    // Neither path can be resolved, and two failures must not count as a match: that would skip
    // the transfer silently. The source is missing too, yet the message names the destination, so
    // that is opened first.
    or_abort(transfer_file(run->env, run->st.day_numbers[0], Transfer::Move, "Q:\\IN\\HUB500.123", "Q:\\MASTER", "HUB500"));
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_EQ(abort.message, "Unable to open Q:\\MASTER\\HUB500.077 for output");
  }
  EXPECT_EQ(out.take(), "Moving \"Q:\\IN\\HUB500.123\" to \"Q:\\MASTER\\HUB500.077\"\n");
}

TEST_F(TransferTest, EmptyDestinationNameDoesNothing) {
  start();
  dir.write("UPLOADS/HUB500.123", kSegment);
  // The source exists, so it is the empty name alone that stops the move, without a message or an
  // abort.
  or_abort(transfer_file(run->env, run->st.day_numbers[0], Transfer::Move, dir.program("UPLOADS/HUB500.123"), dir.program("MASTER"), ""));
  EXPECT_EQ(out.take(), "");
  EXPECT_TRUE(dir.exists("UPLOADS/HUB500.123"));
}

TEST_F(TransferTest, MoveThatCannotRenameCopiesAndDeletesTheSource) {
  start();
  transfer_refuse_renames(*watch);
  // A bare line feed and bytes after the 0x1A would show any treatment as text. The copy that
  // stands in for a rename has to be exact, because the source is deleted afterwards.
  dir.write("UPLOADS/HUB500.123", "first\nsecond\r\nthird\x1A trailing bytes");
  or_abort(transfer_file(run->env, run->st.day_numbers[0], Transfer::Move, dir.program("UPLOADS/HUB500.123"), dir.program("MASTER"), "HUB500"));
  // The rename is tried once and refused; the copy follows without another try.
  EXPECT_EQ(transfer_renames(*watch), 1);
  EXPECT_FALSE(dir.exists("UPLOADS/HUB500.123"));
  // Every byte, the 0x1A and what follows it included.
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), "first\nsecond\r\nthird\x1A trailing bytes");
}

// A second drive on another host file system: the rename is refused by the
// host itself.
TEST_F(TransferTest, MoveToAnotherDrive) {
  const std::string elsewhere = test::directory_on_another_file_system(dir.path());
  if (elsewhere.empty()) GTEST_SKIP() << "no second file system";
  std::string other_name = elsewhere + "/vorlix-drive-XXXXXX";
  // mkdtemp writes the final name over the X's in place, so this points into other_name, which
  // must stay unchanged and alive as long as the pointer is used.
  char* other = other_name.data();
  ASSERT_NE(::mkdtemp(other), nullptr);
  // Removes the directory when the test is left, also when a failed ASSERT returns early. It keeps
  // its own copy of the path.
  struct Remove {
    std::string path;
    ~Remove() { std::filesystem::remove_all(path); }
  } remove_other{other};
  // Set before start, so that drive D exists when the run's environment is made.
  drive_d_.set(std::string(other));
  start();

  dir.write("UPLOADS/HUB500.123", kSegment);
  std::filesystem::create_directory(std::string(other) + "/MASTER");
  or_abort(transfer_file(run->env, run->st.day_numbers[0], Transfer::Move, dir.program("UPLOADS/HUB500.123"), "D:\\MASTER", "HUB500"));

  // The console line names the host paths, not the D:\MASTER that was passed in.
  EXPECT_EQ(out.take(), "Moving \"" + dir.host("UPLOADS/HUB500.123") + "\" to \"" + std::string(other) +
                            "/MASTER/HUB500.077\"\n");
  EXPECT_FALSE(dir.exists("UPLOADS/HUB500.123"));
  EXPECT_EQ(test::read_file(std::string(other) + "/MASTER/HUB500.077"), kSegment);
}

TEST_F(TransferTest, UnreadableSourceEndsTheRunWithoutLeavingAnEmptyFile) {
  start();
  dir.write("MASTER/HUB500.077", "kept until now\r\n");
  const std::string source = dir.program("UPLOADS/MISSING.123");
  try {
    or_abort(transfer_file(run->env, run->st.day_numbers[0], Transfer::Copy, source, dir.program("MASTER"), "HUB500"));
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_EQ(abort.message, dir.shown("Unable to open " + source + " for input"));
  }
  // The earlier file is not kept: once the source proves unreadable, the destination name is gone
  // altogether rather than left with no content.
  EXPECT_FALSE(dir.exists("MASTER/HUB500.077"));
}

TEST_F(TransferTest, UnwritableDestinationEndsTheRunAndKeepsTheSource) {
  start();
  // Forces the move to fall back to copying, so the failure comes when the destination is opened.
  transfer_refuse_renames(*watch);
  dir.write("UPLOADS/HUB500.123", kSegment);
  const std::string dest = dir.program("NO-SUCH-DIR") + "\\HUB500.077";
  try {
    or_abort(transfer_file(run->env, run->st.day_numbers[0], Transfer::Move, dir.program("UPLOADS/HUB500.123"), dir.program("NO-SUCH-DIR"), "HUB500"));
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_EQ(abort.message, dir.shown("Unable to open " + dest + " for output"));
  }
  // The source may be deleted after a completed copy and not before; here it is the one remaining
  // copy of the segment.
  EXPECT_EQ(dir.read("UPLOADS/HUB500.123"), kSegment);
}

}  // namespace
}  // namespace vx
