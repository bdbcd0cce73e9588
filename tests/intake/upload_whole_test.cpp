// An upload is taken only whole: of several for one sub-segment the newest,
// none that changed moments before the run, and none that changes while it
// is read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/fatal.h"
#include "intake_fixture.h"
#include "intake/upload_choice.h"
#include "intake/walk.h"
#include "config/control_reader.h"
#include "platform/env_wrapper.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/zip_maker.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::IntakeTest;

const std::string kGrowingHub500 =
    "Hub,500,Hub_Five,Town,Op,1-234-567,300\r\n"
    ",501,Node,Town,Op,1-234-568,300\r\n";

constexpr long long kSecondNs = 1000000000LL;

FileStatus status_changed_at(long long ns, long long size = 10, unsigned long long identity = 7) {
  FileStatus st;
  st.exists = true;
  st.regular = true;
  st.changed_ns = ns;
  st.size = size;
  st.identity = identity;
  return st;
}

TEST(UploadChoice, NewestByTimeOfChangeTheFirstOfEqualOnes) {
  struct Case {
    const char* name;
    std::vector<long long> times;
    int newest;
  };
  const Case cases[] = {
      {"none", {}, -1},
      {"one", {5}, 0},
      {"newest last", {1, 2, 3}, 2},
      {"newest first", {9, 2, 3}, 0},
      {"a tie goes to the first", {4, 9, 9}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<UploadCandidate> found;
    for (long long t : c.times) found.push_back({"X", status_changed_at(t)});
    EXPECT_EQ(newest_upload(found), c.newest);
  }
}

TEST(UploadChoice, UnsettledWithinTheSettlingTimeBeforeTheRun) {
  const std::time_t now = 1000000;
  const long long now_ns = static_cast<long long>(now) * kSecondNs;
  struct Case {
    const char* name;
    long long changed_ns;
    long long age;  // -1: settled
  };
  const Case cases[] = {
      {"this instant", now_ns, 0},
      {"within this second (the clock shows whole seconds)", now_ns + kSecondNs / 2, 0},
      {"five seconds before", now_ns - 5 * kSecondNs, 5},
      {"just inside the window", now_ns - (kUploadSettleSeconds * kSecondNs - 1), kUploadSettleSeconds - 1},
      {"the window's length before", now_ns - kUploadSettleSeconds * kSecondNs, -1},
      {"an hour before", now_ns - 3600 * kSecondNs, -1},
      {"in the future (another clock)", now_ns + 3600 * kSecondNs, -1},
      {"unknown", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unsettled_age(status_changed_at(c.changed_ns), now), c.age);
  }
}

TEST(UploadChoice, UnchangedOnlyAsTheSameFileOfTheSameSizeAndTime) {
  const FileStatus before = status_changed_at(100, 10, 7);
  EXPECT_TRUE(upload_unchanged(before, status_changed_at(100, 10, 7)));
  EXPECT_FALSE(upload_unchanged(before, status_changed_at(101, 10, 7)));  // written to, same size
  EXPECT_FALSE(upload_unchanged(before, status_changed_at(100, 11, 7)));  // grown, time kept
  EXPECT_FALSE(upload_unchanged(before, status_changed_at(100, 10, 8)));  // another file under the name
  EXPECT_FALSE(upload_unchanged(before, FileStatus{}));            // gone
}

// A writer that goes on while the run reads: the upload grows as soon as it
// has been opened for reading (or, with Read::Head, as soon as its first
// bytes have been read to tell its kind).
class GrowingEnv final : public EnvWrapper {
 public:
  enum class Read { Open, Head };
  GrowingEnv(std::unique_ptr<Env> target, std::string host_file, std::string more, Read when = Read::Open)
      : EnvWrapper(std::move(target)), host_file_(std::move(host_file)), more_(std::move(more)), when_(when) {}
  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode, Status& why) override {
    std::unique_ptr<Stream> s = EnvWrapper::open(path, access, mode, why);
    if (s && access == Access::Read && when_ == Read::Open) grow(path);
    return s;
  }
  Status read_head(const std::string& path, std::size_t n, std::string& head) override {
    const Status read = EnvWrapper::read_head(path, n, head);
    if (when_ == Read::Head) grow(path);
    return read;
  }

 private:
  void grow(const std::string& path) {
    if (grown_ || host_path(path) != host_file_) return;
    grown_ = true;
    std::ofstream(host_file_, std::ios::app | std::ios::binary) << more_;
  }
  std::string host_file_;
  std::string more_;
  Read when_;
  bool grown_ = false;
};

class UploadWholeTest : public IntakeTest {
 protected:
  std::optional<FatalAbort> walk(const std::string& table) {
    MemoryStream control(StreamMode::Text, table);
    ControlReader reader(control);
    try {
      or_abort(walk_submission_table(*run, read_table_lines(reader), &list, nullptr, nullptr, crc));
    } catch (const FatalAbort& a) {
      return a;
    }
    return std::nullopt;
  }
  MemoryStream list;
  std::uint16_t crc = 0;
};

// Two uploads for one line: the newer is taken, the older is filed as bad,
// and the line's record says which was passed over for which.
TEST_F(UploadWholeTest, OlderOfTwoUploadsIsFiledAsBadAndRecorded) {
  dir.write("UPLOADS/HUB500.TXT", kGrowingHub500);
  dir.write("UPLOADS/HUB500.123", kGrowingHub500);
  const auto an_hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(dir.path() / "UPLOADS/HUB500.123", an_hour_ago);
  ASSERT_FALSE(walk("HUB 500 HUB500\n"));
  EXPECT_FALSE(dir.exists("UPLOADS/HUB500.123"));
  EXPECT_EQ(dir.read("BAD/HUB500.123"), kGrowingHub500);
  ASSERT_EQ(run->summary.lines.size(), 1u);
  const TableOutcome& line = run->summary.lines[0];
  ASSERT_EQ(line.notices.size(), 1u);
  EXPECT_EQ(line.notices[0], "Passing over \"HUB500.123\": \"HUB500.TXT\" is a newer upload of the same file");
  ASSERT_EQ(line.steps.size(), 1u);
  EXPECT_EQ(line.steps[0].file, "HUB500.TXT");
}

// Read while it grew: what was read is not taken. The run ends before any
// of it goes out; the upload stays as it is for the next run, no notice is
// written, nothing goes to the bad-file directory.
TEST_F(UploadWholeTest, UploadThatChangesWhileItIsReadIsLeftAndTheRunEnds) {
  const std::string part = kGrowingHub500.substr(0, kGrowingHub500.size() / 2);
  dir.write("UPLOADS/HUB500.077", part);
  dir.write("MASTER/HUB500.070", kGrowingHub500);
  std::filesystem::last_write_time(dir.host("UPLOADS/HUB500.077"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  start(std::make_unique<GrowingEnv>(make_posix_env(&out, &err), dir.host("UPLOADS/HUB500.077"),
                                     kGrowingHub500.substr(kGrowingHub500.size() / 2)));
  enable_messages();
  const std::optional<FatalAbort> stopped = walk("HUB 500 HUB500\n");
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->code, 254);
  EXPECT_EQ(stopped->message, "\"" + dir.shown(run->cfg.uploads_dir + "\\HUB500.077") +
                                  "\" changed while it was read: it is left where it is for the next run, and "
                                  "nothing is published");
  EXPECT_EQ(dir.read("UPLOADS/HUB500.077"), kGrowingHub500);  // as its writer finished it
  EXPECT_EQ(names_in("BAD"), std::set<std::string>{});
  EXPECT_EQ(names_in("MASTER"), std::set<std::string>{"HUB500.070"});
  ASSERT_EQ(run->summary.upload_decisions.size(), 1u);
  EXPECT_EQ(run->summary.upload_decisions[0].kind, UploadDecision::CHANGED_WHILE_READ);
  run.reset();  // as the run ends: the receipt begun is dropped unfinished
  EXPECT_EQ(names_in("MSGS"), std::set<std::string>{});
}

// An archive made by the real arc holding one member.
std::string arc_holding(const test::TempDir& pack, const std::string& name, const std::string& data) {
  pack.write(name, data);
  const test::ProcessResult r = test::run_process("/usr/bin/arc", {"a", pack.host("ONE.ARC"), name}, pack.host(""));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return pack.read("ONE.ARC");
}

// The same for an archive and a difference file: one that changes while it
// is read (its kind told from its first bytes, or its commands applied) is
// neither unpacked, applied nor refused. The run ends; the upload stays as
// its writer left it; no notice, nothing filed as bad, nothing published.
TEST_F(UploadWholeTest, ArchiveOrDifferenceFileThatChangesWhileItIsReadIsLeft) {
  const std::string old_list = test::make_list("070", test::kOldLines);
  test::TempDir pack;
  struct Case {
    const char* upload;
    std::string bytes;
    GrowingEnv::Read when;
  };
  const Case cases[] = {
      {"HUB500.Z77", test::make_zip({{"HUB500.077", kGrowingHub500}}), GrowingEnv::Read::Head},
      {"HUB500.A77", arc_holding(pack, "HUB500.077", kGrowingHub500), GrowingEnv::Read::Head},
      {"HUB500.D77", test::diff_against(old_list, test::make_list("077", test::kNewLines)), GrowingEnv::Read::Open},
  };
  const std::string more = "and the rest\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upload);
    for (const char* d : {"UPLOADS", "MASTER", "BAD", "MSGS"}) {
      std::filesystem::remove_all(dir.host(d));
      dir.mkdir(d);
    }
    dir.write(std::string("UPLOADS/") + c.upload, c.bytes);
    dir.write("MASTER/HUB500.070", old_list);
    start(std::make_unique<GrowingEnv>(make_posix_env(&out, &err), dir.host(std::string("UPLOADS/") + c.upload), more,
                                       c.when));
    enable_messages();
    const std::optional<FatalAbort> stopped = walk("HUB 500 HUB500\n");
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->code, 254);
    const std::string said = "changed while it was read: it is left where it is for the next run, and nothing is published";
    EXPECT_EQ(stopped->message, "\"" + dir.shown(run->cfg.uploads_dir + "\\" + c.upload) + "\" " + said);
    EXPECT_EQ(names_in("UPLOADS"), std::set<std::string>{c.upload});
    EXPECT_EQ(dir.read(std::string("UPLOADS/") + c.upload), c.bytes + more);
    EXPECT_EQ(names_in("BAD"), std::set<std::string>{});
    EXPECT_EQ(names_in("MASTER"), std::set<std::string>{"HUB500.070"});
    EXPECT_EQ(list.data(), "");
    ASSERT_EQ(run->summary.upload_decisions.size(), 1u);
    EXPECT_EQ(run->summary.upload_decisions[0].kind, UploadDecision::CHANGED_WHILE_READ);
    EXPECT_EQ(run->summary.upload_decisions[0].file, c.upload);
    ASSERT_EQ(run->summary.lines.size(), 1u);
    EXPECT_EQ(run->summary.lines[0].notices, std::vector<std::string>{"\"" + std::string(c.upload) + "\" " + said});
    run.reset();  // as the run ends: the receipt begun is dropped unfinished
    EXPECT_EQ(names_in("MSGS"), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace vx
