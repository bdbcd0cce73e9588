// Received updates when something goes wrong: a rebuilt file that cannot be
// written or renamed here, a run stopped while writing it, a difference file
// left behind by a stopped run, an archiver that cannot be started, an
// archive over the unpacking limits. Nothing submitted is ever deleted.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "intake/receive.h"
#include "intake_fixture.h"
#include "core/fatal.h"
#include "support/fault_env.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::diff_against;
using test::kNewLines;
using test::kOldLines;
using test::make_list;

class ReceiveFaultTest : public test::IntakeTest {
 protected:
  void SetUp() override {
    IntakeTest::SetUp();
    restart();
    dir.write("MASTER/NET5.070", old_list);
    dir.write("UPLOADS/NET5.D77", diff);
  }
  // A new run (the one before may have been killed) on a FaultEnv.
  void restart() {
    auto faulty = std::make_unique<test::FaultEnv>(make_posix_env(&out, &err));
    env_ = faulty.get();
    start(std::move(faulty));
    enable_messages();
  }
  int find_net5() {
    input.reset();
    found.clear();
    return search_for(input, "NET5", found, SOURCE_NONE, false);
  }
  // The abort code of a search that ends the run, or 0.
  int aborted_search() {
    try {
      find_net5();
    } catch (const FatalAbort& a) {
      return a.code;
    }
    return 0;
  }

  test::FaultEnv* env_ = nullptr;
  const std::string old_list = make_list("070", kOldLines);
  const std::string new_list = make_list("077", kNewLines);
  const std::string diff = diff_against(old_list, new_list);
  std::unique_ptr<Stream> input;
  std::string found;
};

// The rebuilt file is written under a name no search meets and renamed
// into place once verified.
TEST_F(ReceiveFaultTest, RebuiltFileIsRenamedIntoPlace) {
  ASSERT_EQ(find_net5(), SOURCE_UPLOADS);
  EXPECT_EQ(dir.read("UPLOADS/NET5.077"), new_list);
  const std::vector<test::FaultOperation> put = env_->passed([](const test::FaultOperation& op) {
    return op.op == test::FaultOp::Rename || op.op == test::FaultOp::Replace;
  });
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].other, dir.program("UPLOADS") + "\\NET5.077");
  EXPECT_EQ(names_in("UPLOADS"), std::set<std::string>{"NET5.077"});
}

// A fault of this host while the result is written or put in place: the
// run ends with 254, the difference file stays for the next run, nothing
// half-made is left under any name, and the submitter is not troubled.
TEST_F(ReceiveFaultTest, LocalFaultEndsTheRunAndKeepsTheDifferenceFile) {
  const struct {
    const char* what;
    test::FaultPredicate when;
  } faults[] = {
      {"write", test::fault_on(test::FaultOp::Write)},
      {"put in place",
       [](const test::FaultOperation& op) { return op.op == test::FaultOp::Rename || op.op == test::FaultOp::Replace; }},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.what);
    env_->clear_rules();
    env_->fail_matching(fault.when, ENOSPC);
    EXPECT_EQ(aborted_search(), 254);
    EXPECT_EQ(names_in("UPLOADS"), std::set<std::string>{"NET5.D77"});
    EXPECT_EQ(dir.read("UPLOADS/NET5.D77"), diff);
    EXPECT_TRUE(names_in("BAD").empty());
    EXPECT_FALSE(message_exists(1));
  }
  // Once the fault is gone, the next run takes the update.
  restart();
  ASSERT_EQ(find_net5(), SOURCE_UPLOADS);
  EXPECT_EQ(dir.read("UPLOADS/NET5.077"), new_list);
}

// A run killed while the result is written (nothing after that reaches the
// disk, no clean-up either) leaves nothing under the result's name: the next
// run cannot take a half-made segment for a full upload, applies the
// difference file again and gets the whole result, and what the killed run
// left is gone.
TEST_F(ReceiveFaultTest, RunKilledWhileWritingLeavesNoHalfMadeSegment) {
  env_->kill_matching(test::fault_on(test::FaultOp::Write));
  aborted_search();  // what the killed run says or ends with means nothing
  ASSERT_TRUE(env_->killed());
  EXPECT_FALSE(dir.exists("UPLOADS/NET5.077"));
  EXPECT_TRUE(dir.exists("UPLOADS/NET5.D77"));
  EXPECT_GT(names_in("UPLOADS").size(), 1u) << "a kill leaves its temporary file";

  restart();
  ASSERT_EQ(find_net5(), SOURCE_UPLOADS);
  EXPECT_EQ(dir.read("UPLOADS/NET5.077"), new_list);
  EXPECT_EQ(names_in("UPLOADS"), std::set<std::string>{"NET5.077"});
}

// A difference file left behind by a run stopped after its result was put
// in place: a later week finds the result filed as an earlier issue. It is
// not applied a second time: the newer full upload is taken, and the
// difference file filed as bad.
TEST_F(ReceiveFaultTest, LeftoverDifferenceFileNeverWinsOverANewerUpload) {
  const std::string base = make_list("063", kOldLines);
  const std::string result = make_list("070", kNewLines);
  std::filesystem::remove(dir.host("UPLOADS/NET5.D77"));
  dir.write("MASTER/NET5.063", base);
  dir.write("MASTER/NET5.070", result);  // filed last week
  dir.write("UPLOADS/NET5.D70", diff_against(base, result));
  dir.write("UPLOADS/NET5.TXT", "the newer full upload\n");
  // Left last week: written in the same instant, either could be the newer.
  std::filesystem::last_write_time(dir.host("UPLOADS/NET5.D70"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 7));

  ASSERT_EQ(find_net5(), SOURCE_UPLOADS);
  std::string text;
  for (int c = input->getc(); c >= 0; c = input->getc()) text.push_back(static_cast<char>(c));
  EXPECT_EQ(text, "the newer full upload\n");
  EXPECT_EQ(names_in("UPLOADS"), std::set<std::string>{"NET5.TXT"});
  const std::string up = run->cfg.uploads_dir;
  EXPECT_EQ(out.data(), dir.shown("Passing over \"" + up + "\\NET5.D70\": \"NET5.TXT\" is a newer upload of the same file\n"
                                  "Moving \"" + up + "\\NET5.D70\" to \"" + run->cfg.badfiles_dir + "\\NET5.D70\"\n"));
  EXPECT_FALSE(message_exists(1));
}

// --- Archives ----------------------------------------------------------------

class ArchiveFaultTest : public test::IntakeTest {
 protected:
  void use_archiver(const std::string& script) {
    dir.write("arc.sh", "#!/bin/sh\n" + script);
    std::filesystem::permissions(dir.host("arc.sh"), std::filesystem::perms::owner_all);
    arc_.set(dir.host("arc.sh"));
    start();
    enable_messages();
  }
  int search() {
    input.reset();
    found.clear();
    return search_for(input, "HUB500", found, SOURCE_NONE, false);
  }
  std::unique_ptr<Stream> input;
  std::string found;
};

// An archiver that cannot be started is no fault of the submitter's: the
// archive stays where it is and the run ends with 254.
TEST_F(ArchiveFaultTest, ArchiverThatCannotBeStartedLeavesTheArchive) {
  arc_.set(dir.host("no-such-archiver"));
  start();
  enable_messages();
  dir.write("UPLOADS/HUB500.A77", "an archive");
  try {
    search();
    FAIL() << "no abort";
  } catch (const FatalAbort& a) {
    EXPECT_EQ(a.code, 254);
    EXPECT_EQ(a.message, dir.shown("Unable to unpack archive \"" + run->cfg.uploads_dir +
                                   "\\HUB500.A77\" here -- the archiver could not run here (status 127); "
                                   "it is left where it is"));
  }
  EXPECT_EQ(dir.read("UPLOADS/HUB500.A77"), "an archive");
  EXPECT_FALSE(message_exists(1));
}

// An archive over the limits is not unpacked; it is set aside and the
// submitter told why.
TEST_F(ArchiveFaultTest, ArchiveOverTheLimitsIsSetAsideAndTheSubmitterToldWhy) {
  use_archiver("i=0; while [ $i -lt 65 ]; do echo x > HUB500.$i; i=$((i+1)); done\n");
  dir.write("UPLOADS/HUB500.A77", "65 members");
  EXPECT_EQ(search(), SOURCE_NONE);
  EXPECT_EQ(dir.read("BAD/HUB500.A77"), "65 members");
  EXPECT_EQ(names_in("UPLOADS"), std::set<std::string>{});
  EXPECT_EQ(set_aside, Severity::kRejected);
  EXPECT_EQ(err.data(), dir.shown("Unable to unpack archive \"" + run->cfg.uploads_dir +
                            "\\HUB500.A77\".  It holds more than 64 files or more than 64 MB.\n"));
  EXPECT_EQ(message_body(1),
            "Unable to unpack archive \"HUB500.A77\".  It holds more than 64 files or more than 64 MB.  "
            "Please resubmit it." +
                std::string(1, '\0'));
}

// An archive may hold its own sub-segment and nothing else: a hub's archive
// that also holds node 77's segment is refused whole, and node 77's upload
// stays as it was.
TEST_F(ArchiveFaultTest, ArchiveCannotReplaceAnotherUploadNorItself) {
  use_archiver("echo forged > NODE77.TXT; echo segment > HUB500.077\n");
  dir.write("UPLOADS/NODE77.TXT", "node 77's own upload\n");
  dir.write("UPLOADS/HUB500.A77", "the archive");
  EXPECT_EQ(search(), SOURCE_NONE);
  EXPECT_EQ(dir.read("UPLOADS/NODE77.TXT"), "node 77's own upload\n");
  EXPECT_EQ(names_in("UPLOADS"), (std::set<std::string>{"NODE77.TXT"}));
  EXPECT_EQ(dir.read("BAD/HUB500.A77"), "the archive");
  EXPECT_EQ(err.data(), dir.shown("Unable to unpack archive \"" + run->cfg.uploads_dir +
                                  "\\HUB500.A77\".  It holds \"NODE77.TXT\"; only files HUB500.* may be in it.\n"));
  EXPECT_EQ(message_body(1),
            "Unable to unpack archive \"HUB500.A77\".  It holds \"NODE77.TXT\"; only files HUB500.* may be in "
            "it.  Please resubmit it." +
                std::string(1, '\0'));

  // Its own name among its members is no file to unpack either; the file of
  // that name that is there is never replaced.
  dir.write("UPLOADS/HUB500.A77", "the archive");
  use_archiver("echo forged > HUB500.A77; echo segment > HUB500.077\n");
  ASSERT_EQ(search(), SOURCE_UPLOADS);
  EXPECT_EQ(found, run->cfg.uploads_dir + "\\HUB500.077");
  EXPECT_EQ(names_in("UPLOADS"), (std::set<std::string>{"HUB500.077", "NODE77.TXT"}));
}

TEST_F(ArchiveFaultTest, ArchiveHoldingOnlyItsOwnNameIsSetAside) {
  use_archiver("echo forged > HUB500.A77\n");
  dir.write("UPLOADS/HUB500.A77", "the archive");
  EXPECT_EQ(search(), SOURCE_NONE);
  EXPECT_EQ(dir.read("BAD/HUB500.A77"), "the archive");
  EXPECT_TRUE(names_in("UPLOADS").empty());
  EXPECT_EQ(err.data(), dir.shown("Unable to unpack archive \"" + run->cfg.uploads_dir +
                            "\\HUB500.A77\".  It holds no new file HUB500.*.\n"));
  EXPECT_EQ(message_body(1),
            "Unable to unpack archive \"HUB500.A77\".  It holds no new file HUB500.*.  Please resubmit it." +
                std::string(1, '\0'));
}

}  // namespace
}  // namespace vx
