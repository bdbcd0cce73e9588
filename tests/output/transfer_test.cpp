// Filing files away: destination naming, the console line, replacing an
// existing file, moves that must fall back to copying, and copies.
#include "output/transfer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "platform/env_wrapper.h"
#include "core/fatal.h"
#include "support/run_fixture.h"

namespace vx {
namespace {

using test::ScopedEnvVar;

// Passes everything to the host environment, counting renames and, when
// asked, refusing them as a rename to another drive would be refused.
class RenameWatch final : public EnvWrapper {
 public:
  explicit RenameWatch(std::unique_ptr<Env> inner) : EnvWrapper(std::move(inner)) {}
  int renames = 0;
  bool refuse_renames = false;

  // Counts the attempt before refusing it, so a refused rename shows in `renames` as well.
  Status rename_file(const std::string& from, const std::string& to) override {
    ++renames;
    if (refuse_renames) return Status::io_error("Invalid cross-device link");
    return EnvWrapper::rename_file(from, to);
  }
};

class TransferTest : public test::RunTest {
 protected:
  // The run is not started here: each test calls start() itself, which lets MoveToAnotherDrive
  // point drive D elsewhere first.
  void SetUp() override {
    dir.mkdir("UPLOADS");
    dir.mkdir("MASTER");
  }
  void start() {
    auto made = std::make_unique<RenameWatch>(make_posix_env(&out, &err));
    // Taken before ownership goes to the run; the tests reach the counter and the switch through
    // it.
    watch = made.get();
    RunTest::start(std::move(made));
    run->st.day_numbers = {"077", "070", "063", "056"};
  }

  // 17 March 2000 is day 31 + 29 + 17 = 77, which agrees with the first entry of day_numbers.
  ScopedEnvVar now_{"VORLIX_NOW", "953251200"};  // Friday 17 March 2000
  ScopedEnvVar drive_d_{"VORLIX_DRIVE_D", std::nullopt};
  RenameWatch* watch = nullptr;  // the environment of the run
};

// The two texts differ by the closing 0x1A: a rename leaves it in place, a plain copy drops it.
const std::string kSegment = ";A segment\r\nHub,500,Name,Place,Sysop,1-555-1212,9600,XA\r\n\x1A";
const std::string kSegmentCopied = ";A segment\r\nHub,500,Name,Place,Sysop,1-555-1212,9600,XA\r\n";

TEST_F(TransferTest, DestinationNamingAndConsoleLine) {
  struct Case {
    const char* what;
    int copy;
    const char* dest_dir;  // below the temporary directory
    bool trailing_separator;
    const char* dest_name;
    const char* dest;  // below the temporary directory
  };
  // In the generic cases the day number 077 takes the place of the source's .123, while a name
  // with an extension keeps its own. The separator case shows that no second backslash is put in.
  const Case cases[] = {
      {"generic name takes this issue's day number", 0, "MASTER", false, "HUB500", "MASTER/HUB500.077"},
      {"explicit extension is used unchanged", 0, "MASTER", false, "HUB500.TXT", "MASTER/HUB500.TXT"},
      {"directory already ending in a separator", 0, "MASTER", true, "HUB500", "MASTER/HUB500.077"},
      {"copy", 1, "MASTER", false, "HUB500", "MASTER/HUB500.077"},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case leaves a file in MASTER and a move takes the source away, so both are made afresh
    // every time.
    std::filesystem::remove_all(dir.host("MASTER"));
    dir.mkdir("MASTER");
    dir.write("UPLOADS/HUB500.123", kSegment);
    const std::string source = dir.program("UPLOADS/HUB500.123");
    std::string dest_dir = dir.program(c.dest_dir) + (c.trailing_separator ? "\\" : "");
    watch->renames = 0;

    transfer_file(*run, c.copy, source, dest_dir, c.dest_name);

    const std::string word = c.copy ? "Copying" : "Moving";
    EXPECT_EQ(out.take(), dir.shown(word + " \"" + source + "\" to \"" + dir.program(c.dest) + "\"\n"));
    ASSERT_TRUE(dir.exists(c.dest));
    if (c.copy) {
      EXPECT_EQ(watch->renames, 0) << "a copy never renames";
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
  transfer_file(*run, 0, dir.program("UPLOADS/HUB500.123"), dir.program("MASTER"), "HUB500");
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kSegment);
  EXPECT_FALSE(dir.exists("UPLOADS/HUB500.123"));
}

// Source and destination are one file although the strings differ, in case or in the direction of
// the slashes. Nothing may be printed or touched: opening the destination for output would empty
// the source, and deleting the source after a move would lose the file.
TEST_F(TransferTest, SameFileUnderAnotherSpellingIsLeftAlone) {
  start();
  dir.write("MASTER/HUB500.077", kSegment);
  std::string lower = dir.program("MASTER/HUB500.077");
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string slashes = dir.program("MASTER/HUB500.077");
  for (char& ch : slashes)
    if (ch == '\\') ch = '/';
  for (const std::string& source : {lower, slashes}) {
    for (int copy : {0, 1}) {
      SCOPED_TRACE(source + (copy ? " copy" : " move"));
      transfer_file(*run, copy, source, dir.program("MASTER"), "HUB500");
      EXPECT_EQ(out.take(), "");
      EXPECT_EQ(dir.read("MASTER/HUB500.077"), kSegment);
    }
  }
}

TEST_F(TransferTest, SameFileByRelativePathIsLeftAlone) {
  start();
  dir.write("MASTER/HUB500.077", kSegment);
  ASSERT_TRUE(env->set_current_drive('C'));
  ASSERT_TRUE(env->change_dir(dir.program("MASTER")));
  // The relative name leads through the drive and directory set above to MASTER\HUB500.077, so it
  // has to be made a full path, and case ignored, before the comparison.
  transfer_file(*run, 0, "hub500.077", dir.program("MASTER"), "HUB500");
  EXPECT_EQ(out.take(), "");
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kSegment);
}

// Neither path can be resolved on a drive that is not there, and two such failures must not count
// as equal, or the move would end silently. The error names the destination, not the source, so
// the destination is opened first.
TEST_F(TransferTest, PathsOnAMissingDriveAreNotTakenForTheSameFile) {
  start();
  try {
    transfer_file(*run, 0, "Q:\\IN\\HUB500.123", "Q:\\MASTER", "HUB500");
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_EQ(abort.message, "Unable to open Q:\\MASTER\\HUB500.077 for output");
  }
  EXPECT_EQ(out.take(), "Moving \"Q:\\IN\\HUB500.123\" to \"Q:\\MASTER\\HUB500.077\"\n");
}

// With no name there is nothing to file: no console line, and the source stays.
TEST_F(TransferTest, EmptyDestinationNameDoesNothing) {
  start();
  dir.write("UPLOADS/HUB500.123", kSegment);
  transfer_file(*run, 0, dir.program("UPLOADS/HUB500.123"), dir.program("MASTER"), "");
  EXPECT_EQ(out.take(), "");
  EXPECT_TRUE(dir.exists("UPLOADS/HUB500.123"));
}

// Unlike a plain copy, the copy behind a refused move is exact: the bare line feed, the 0x1A and
// the text after it all arrive. The rename is tried once before that.
TEST_F(TransferTest, MoveThatCannotRenameCopiesAndDeletesTheSource) {
  start();
  watch->refuse_renames = true;
  dir.write("UPLOADS/HUB500.123", "first\nsecond\r\nthird\x1A trailing bytes");
  transfer_file(*run, 0, dir.program("UPLOADS/HUB500.123"), dir.program("MASTER"), "HUB500");
  EXPECT_EQ(watch->renames, 1);
  EXPECT_FALSE(dir.exists("UPLOADS/HUB500.123"));
  // Every byte, the 0x1A and what follows it included.
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), "first\nsecond\r\nthird\x1A trailing bytes");
}

// A second drive on another host file system: the rename is refused by the
// host itself.
TEST_F(TransferTest, MoveToAnotherDrive) {
  struct stat shm {};
  struct stat tmp {};
  // A host refuses to rename across file systems. With equal device numbers the rename would
  // succeed and the fallback would not be reached.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.host("").c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  // mkdtemp writes the final name over the XXXXXX, so this has to be a writable array.
  char other[] = "/dev/shm/vorlix-drive-XXXXXX";
  ASSERT_NE(::mkdtemp(other), nullptr);
  // Its destructor removes the directory even when an ASSERT leaves the test early.
  struct Remove {
    std::string path;
    ~Remove() { std::filesystem::remove_all(path); }
  } remove_other{other};
  // Set before start(), so that D: already points at the other file system when the environment is
  // made.
  drive_d_.set(std::string(other));
  start();

  dir.write("UPLOADS/HUB500.123", kSegment);
  std::filesystem::create_directory(std::string(other) + "/MASTER");
  transfer_file(*run, 0, dir.program("UPLOADS/HUB500.123"), "D:\\MASTER", "HUB500");

  EXPECT_EQ(out.take(), "Moving \"" + dir.host("UPLOADS/HUB500.123") + "\" to \"" + std::string(other) +
                            "/MASTER/HUB500.077\"\n");
  EXPECT_FALSE(dir.exists("UPLOADS/HUB500.123"));
  EXPECT_EQ(test::read_file(std::string(other) + "/MASTER/HUB500.077"), kSegment);
}

// The file already under the destination name is lost as well: after the failed open of the source
// nothing is left there, neither an empty file nor the earlier contents.
TEST_F(TransferTest, UnreadableSourceEndsTheRunWithoutLeavingAnEmptyFile) {
  start();
  dir.write("MASTER/HUB500.077", "kept until now\r\n");
  const std::string source = dir.program("UPLOADS/MISSING.123");
  try {
    transfer_file(*run, 1, source, dir.program("MASTER"), "HUB500");
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_EQ(abort.message, dir.shown("Unable to open " + source + " for input"));
  }
  EXPECT_FALSE(dir.exists("MASTER/HUB500.077"));
}

// The source may go after a complete copy and not before. Here the rename is refused and the
// destination cannot be opened, so the source has to be there unchanged.
TEST_F(TransferTest, UnwritableDestinationEndsTheRunAndKeepsTheSource) {
  start();
  watch->refuse_renames = true;
  dir.write("UPLOADS/HUB500.123", kSegment);
  const std::string dest = dir.program("NO-SUCH-DIR") + "\\HUB500.077";
  try {
    transfer_file(*run, 0, dir.program("UPLOADS/HUB500.123"), dir.program("NO-SUCH-DIR"), "HUB500");
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_EQ(abort.message, dir.shown("Unable to open " + dest + " for output"));
  }
  EXPECT_EQ(dir.read("UPLOADS/HUB500.123"), kSegment);
}

}  // namespace
}  // namespace vx
