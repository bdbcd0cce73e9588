// Unpacking when this host fails rather than the archive: the fault is told
// apart from an archive's own (which the submitter must mend), nothing half
// unpacked reaches the receiving directory, and what a stopped unpacking
// left is cleared by the next run. Also: ARC archives that hold a name
// twice, published ARC archives read back whole, ZIP archives' permissions.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "platform/unpack_area.h"
#include "platform/zip_archive.h"
#include "platform_fixture.h"
#include "support/process.h"
#include "support/zip_maker.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// Every file this process and its children write is held to bytes; a write
// beyond it fails (EFBIG) instead of ending the process: a full disk, for
// the length of the object.
class UnpackFaultFileLimit {
 public:
  explicit UnpackFaultFileLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lower = saved_;
    lower.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~UnpackFaultFileLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  UnpackFaultFileLimit(const UnpackFaultFileLimit&) = delete;
  UnpackFaultFileLimit& operator=(const UnpackFaultFileLimit&) = delete;

 private:
  struct rlimit saved_ {};
  void (*old_handler_)(int) = nullptr;
};

std::string unpack_fault_segment() {
  std::string text = "Hub,500,Hub_500,There,Op,1-234-567-500,9600,CM\r\n";
  for (int n = 501; n < 700; ++n) text += "," + std::to_string(n) + ",Node,There,Op,1-234-567-" + std::to_string(n) + ",2400,\r\n";
  return text;
}

class UnpackFaultTest : public PlatformTest {
 protected:
  void SetUp() override {
    tmp.mkdir("In");
    tmp.mkdir("Pack");
    make_env();
  }
  std::vector<std::string> entries(const std::string& sub) const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(tmp.host(sub))) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  // An ARC archive made by the real arc from the given members.
  void make_arc(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& members) {
    for (const auto& [name, data] : members) {
      tmp.write("Pack/" + name, data);
      ProcessResult r = run_process("/usr/bin/arc", {"a", tmp.host(archive), name}, tmp.host("Pack"));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      fs::remove(tmp.host("Pack/" + name));
    }
  }
};

// A write that fails while a ZIP archive is unpacked is this host's fault:
// the reason is given, the archive is not called damaged, nothing arrives.
TEST_F(UnpackFaultTest, ZipWriteErrorIsAHostFault) {
  tmp.write("In/HUB500.Z77", make_zip({{"HUB500.077", unpack_fault_segment()}}));
  std::string fault;
  std::string why;
  {
    UnpackFaultFileLimit full(4096);
    why = platform::unpack_zip(tmp.host("In/HUB500.Z77"), tmp.host("In"), "HUB500.*", {}, &fault);
  }
  EXPECT_EQ(why, "It cannot be unpacked here.");
  EXPECT_NE(fault.find("File too large"), std::string::npos) << fault;
  EXPECT_EQ(entries("In"), std::vector<std::string>{"HUB500.Z77"});
}

// A receiving directory the private directory cannot be made in, and a
// private directory that cannot be listed, are faults of this host too
// (the listing error once passed for an archive unpacked).
TEST_F(UnpackFaultTest, ZipScratchDirectoryFaultsAreHostFaults) {
  tmp.write("In/HUB500.Z77", make_zip({{"HUB500.077", "x\r\n"}}));
  std::string fault;
  EXPECT_EQ(platform::unpack_zip(tmp.host("In/HUB500.Z77"), tmp.host("Gone"), "HUB500.*", {}, &fault),
            "It cannot be unpacked here.");
  EXPECT_NE(fault.find("No such file or directory"), std::string::npos) << fault;

  fault.clear();
  EXPECT_EQ(platform::move_members(tmp.host("In/no-such-scratch"), tmp.host("In"), "*.*", &fault),
            platform::MoveResult::kFault);
  EXPECT_NE(fault.find("cannot read the directory"), std::string::npos) << fault;

  // The Env hands the same on.
  const UnpackResult handed = unpack('Z', tmp.program("In\\HUB500.Z77"), tmp.program("Gone"), "HUB500.*");
  EXPECT_TRUE(handed.is_host_fault());
  EXPECT_FALSE(handed.status.message().empty());
}

// Damage is the archive's own: no host fault.
TEST_F(UnpackFaultTest, DamagedZipIsNoHostFault) {
  std::string zip = make_zip({{"HUB500.077", unpack_fault_segment()}});
  zip.resize(zip.size() / 2);
  tmp.write("In/HUB500.Z77", zip);
  std::string fault;
  EXPECT_EQ(platform::unpack_zip(tmp.host("In/HUB500.Z77"), tmp.host("In"), "HUB500.*", {}, &fault),
            "It is damaged or incomplete.");
  EXPECT_EQ(fault, "");
}

// The real arc failing to write what it unpacks: the archive reads whole,
// so the fault is this host's, with the reason; nothing arrives.
TEST_F(UnpackFaultTest, ArcWriteErrorIsAHostFault) {
  make_arc("In/HUB500.A77", {{"HUB500.077", unpack_fault_segment()}});
  UnpackResult result;
  {
    UnpackFaultFileLimit full(4096);
    result = unpack('A', tmp.program("In\\HUB500.A77"), tmp.program("In"), "HUB500.*");
  }
  EXPECT_TRUE(result.is_host_fault()) << err.data();
  // (arc itself may report success for the cut file: it is measured.)
  EXPECT_NE(result.status.message().find("HUB500.077"), std::string::npos) << result.status.message();
  EXPECT_EQ(entries("In"), std::vector<std::string>{"HUB500.A77"});
}

// An ARC archive that holds a name twice would give the later member's
// bytes and lose the earlier's without a word: it is refused whole.
TEST_F(UnpackFaultTest, ArcWithANameTwiceIsRefused) {
  make_arc("Pack/ONE.ARC", {{"HUB500.077", "first\r\n"}});
  make_arc("Pack/TWO.ARC", {{"hub500.077", "second\r\n"}});
  std::string one = tmp.read("Pack/ONE.ARC");
  one.resize(one.size() - 2);  // without its end mark
  tmp.write("In/HUB500.A77", one + tmp.read("Pack/TWO.ARC"));
  const UnpackResult result = unpack('A', tmp.program("In\\HUB500.A77"), tmp.program("In"), "HUB500.*");
  EXPECT_TRUE(result.is_refused());
  EXPECT_EQ(result.sentence, "It holds a file name twice.");
  EXPECT_EQ(entries("In"), std::vector<std::string>{"HUB500.A77"});
}

// A run killed while it unpacked leaves its private directory, perhaps
// with a second name of a file already moved out of it; the next run's
// clearing removes it, and the file has its one name again.
TEST_F(UnpackFaultTest, LeftoverScratchIsCleared) {
  tmp.mkdir("In/.vorlix-unpack-AbC123");
  tmp.mkdir("In/.vorlix-unpack-AbC123/FILES");
  tmp.write("In/.vorlix-unpack-AbC123/FILES/HUB500.077", "segment\r\n");
  fs::create_hard_link(tmp.host("In/.vorlix-unpack-AbC123/FILES/HUB500.077"), tmp.host("In/HUB500.077"));
  tmp.write("In/.vorlix-unpack-AbC123/FILES/BIG.TXT", std::string(100000, 'x'));
  tmp.mkdir("In/.vorlix-other");
  ASSERT_EQ(fs::hard_link_count(tmp.host("In/HUB500.077")), 2u);
  ASSERT_TRUE(env_->clear_unpack_scratch(tmp.program("In")));
  EXPECT_EQ(entries("In"), (std::vector<std::string>{".vorlix-other", "HUB500.077"}));
  EXPECT_EQ(fs::hard_link_count(tmp.host("In/HUB500.077")), 1u);
  EXPECT_EQ(tmp.read("In/HUB500.077"), "segment\r\n");
  EXPECT_TRUE(env_->clear_unpack_scratch(tmp.program("NoSuchDir")));  // nothing there, nothing to clear
}

// arc may report success for an archive it did not write whole (an
// archive that was there and is damaged, a write that failed): the archive
// is read back with "arc t" before it is sent.
TEST_F(UnpackFaultTest, PublishedArcArchiveIsReadBackWhole) {
  make_arc("In/NODELIST.A77", {{"OLD.TXT", "old list\r\n"}});
  std::string damaged = tmp.read("In/NODELIST.A77");
  damaged[damaged.size() - 4] ^= 0x55;  // member bytes that fail their CRC
  tmp.write("In/NODELIST.A77", damaged);
  tmp.write("In/NODELIST.077", "new list\r\n");
  EXPECT_FALSE(pack('A', tmp.program("In\\NODELIST.A77"), {tmp.program("In\\NODELIST.077")}, false));
  EXPECT_NE(err.data().find("does not read back whole"), std::string::npos) << err.data();

  // A sound one passes, even with a TMPDIR that is not there: arc keeps
  // its temporary archive beside the archive.
  {
    ScopedEnvVar tmpdir("TMPDIR", tmp.host("no-such-directory"));
    EXPECT_TRUE(pack('A', tmp.program("In\\NODELIST.A78"), {tmp.program("In\\NODELIST.077")}, false)) << err.data();
  }
  ProcessResult tested = run_process("/usr/bin/arc", {"t", tmp.host("In/NODELIST.A78")}, tmp.host("In"));
  EXPECT_EQ(tested.status, 0) << tested.out;
}

// ZIP archives get 0666 less the umask, as every other file the run makes.
TEST_F(UnpackFaultTest, ZipArchiveModeFollowsTheUmask) {
  tmp.write("In/NODELIST.077", "list\r\n");
  const mode_t saved = ::umask(077);
  std::string why;
  const bool packed = pack('Z', tmp.program("In\\NODELIST.Z77"), {tmp.program("In\\NODELIST.077")}, false, &why);
  ::umask(saved);
  ASSERT_TRUE(packed) << why;
  struct stat st;
  ASSERT_EQ(::stat(tmp.host("In/NODELIST.Z77").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace vx::test

namespace vx::test {
namespace {

// A kill at any instant of an unpacking leaves one of three states; what the
// next run's clearing makes of each: the member is taken once, the archive
// never again.
TEST(UnpackKillStates, ClearingFinishesATakenArchiveAndDropsAnUntakenOne) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // files below the receiving directory
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"killed before the archive was taken",
       {"HUB500.Z77", ".vorlix-unpack-A1/FILES/HUB500.077"},
       {"HUB500.Z77"}},
      {"killed after the archive was taken",
       {".vorlix-unpack-A1/TAKEN", ".vorlix-unpack-A1/FILES/HUB500.077"},
       {"HUB500.077"}},
      {"killed after the member was moved",
       {".vorlix-unpack-A1/TAKEN", "HUB500.077"},
       {"HUB500.077"}},
      {"a member whose name is taken meanwhile stays out",
       {".vorlix-unpack-A1/TAKEN", ".vorlix-unpack-A1/FILES/HUB500.077", "HUB500.077"},
       {"HUB500.077"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    for (const std::string& f : c.before) {
      fs::create_directories((tmp.path() / "In" / f).parent_path());
      tmp.write("In/" + f, f);
    }
    fs::create_directories(tmp.path() / "In/.vorlix-unpack-A1/FILES");
    std::vector<std::string> finished;
    const Status cleared = platform::clear_unpack_leftovers(tmp.host("In"), &finished);
    ASSERT_TRUE(cleared.ok()) << cleared.message();
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(tmp.path() / "In"))
      left.push_back(fs::relative(e.path(), tmp.path() / "In").string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.after);
  }
  // What the member holds is what the stopped run unpacked.
  TempDir tmp;
  tmp.write("In/.vorlix-unpack-B2/TAKEN", "the archive");
  tmp.write("In/.vorlix-unpack-B2/FILES/HUB500.077", "the member");
  std::vector<std::string> finished;
  const Status cleared = platform::clear_unpack_leftovers(tmp.host("In"), &finished);
  ASSERT_TRUE(cleared.ok()) << cleared.message();
  EXPECT_EQ(tmp.read("In/HUB500.077"), "the member");
  EXPECT_EQ(finished, std::vector<std::string>{"HUB500.077"});
}

// An ARC archive that a writer adds to while the archiver reads it: what
// the archiver made of it does not arrive, whether it unpacked or failed,
// and the result says the archive changed (not damaged, not this host's
// failure to unpack).
TEST_F(UnpackFaultTest, ArcThatChangesWhileItIsUnpackedGivesNothing) {
  struct Case {
    const char* name;
    const char* archiver_status;
  };
  const Case cases[] = {{"unpacked", "0"}, {"the archiver failed", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tmp.write("In/HUB500.A77", "first part");
    ScopedEnvVar arc("VORLIX_ARC", script("growing-arc", "printf 'x\\r\\n' > HUB500.077\nprintf ' and more' >> \"$2\"\nexit " +
                                                             std::string(c.archiver_status) + "\n"));
    make_env();
    const UnpackResult r = unpack('A', tmp.program("In\\HUB500.A77"), tmp.program("In"), "HUB500.*");
    EXPECT_TRUE(r.changed_while_read);
    EXPECT_TRUE(r.is_host_fault());
    EXPECT_EQ(entries("In"), std::vector<std::string>{"HUB500.A77"});
    EXPECT_EQ(tmp.read("In/HUB500.A77"), "first part and more");
  }
}

}  // namespace
}  // namespace vx::test
