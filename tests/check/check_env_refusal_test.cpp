// The check's environment refuses every call that would change something
// outside its scratch directory, each one seen refused with the tree on
// disk unchanged afterwards; inside the scratch directory the same calls work.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive_format.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "check/check_env.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/zip_maker.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Every entry below root: a directory as "/", a file by its bytes.
std::map<std::string, std::string> check_env_refusal_tree(const fs::path& root) {
  // A map sorts by name, so two trees compare equal whatever order the directory iterator happens
  // to return their entries in.
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Names are relative to root, so the same function serves the whole tree and the scratch
    // directory alone: with Scratch as root the unpacked file is "IN/HUB500.077".
    const std::string rel = fs::relative(e.path(), root).string();
    // A directory gets an entry even when it is empty, so one that was made or removed shows up
    // without any file having changed. Only names and bytes are compared, not times or
    // permissions.
    tree[rel] = e.is_directory() ? "/" : test::read_file(e.path());
  }
  return tree;
}

// A CheckEnv over the real host environment, working on a real temporary tree: a call that it let
// through would truly change the disk, which is what the tree comparison relies on. googletest
// builds a new fixture for each test, so the two tests don't see each other's changes.
class CheckEnvRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dot directory under Uploads plays another run's unpacking leftover; clear_unpack_scratch
    // must leave it there, and the tree comparison would miss its entry otherwise.
    for (const char* d : {"Scratch", "Uploads", "Uploads/.vorlix-unpack-Cd34", "Master", "Tmp"}) tmp.mkdir(d);
    // The member has the same name as the loose file written next but other bytes, so an unpacking
    // into Uploads that went through would show as changed content.
    tmp.write("Uploads/HUB500.Z77", test::make_zip({{"HUB500.077", "Hub,500,Hub_500,There,Op,-Unpublished-,300,\r\n"}}));
    tmp.write("Uploads/HUB500.077", "the upload\r\n");
    tmp.write("Master/NODELIST.070", "last week's list\r\n");
    tmp.write("Scratch/HUB600.077", "a file of the check's own\r\n");
    host_ = make_posix_env(&out_, &err_);
    env_ = std::make_unique<CheckEnv>(*host_);
    // The one directory where changes are allowed, given here with a closing backslash; the
    // unpacking tests give it without one.
    env_->allow_writes_in(tmp.program("Scratch") + "\\");
  }
  std::string up(const std::string& name) const { return tmp.program("Uploads") + "\\" + name; }
  // With an empty name this yields the directory itself with a closing backslash, the form used
  // for unpacking and syncing. The name isn't checked, so "..\\Uploads\\HUB500.077" makes a path
  // that starts in the scratch directory and ends outside it.
  std::string scratch(const std::string& name) const { return tmp.program("Scratch") + "\\" + name; }
  // The environment must offer a format under the letter Z, since the result is dereferenced at
  // once.
  static const ArchiveFormat& zip(Env& e) { return *format_by_letter(e.archive_formats(), 'Z'); }

  // Members are built in this order and destroyed in reverse: tmpdir_ needs tmp already there, and
  // env_ must go before the host_ it wraps, which in turn goes before the streams it was given.
  test::TempDir tmp;
  test::ScopedEnvVar drive_c_{"VORLIX_DRIVE_C", std::nullopt};
  // TMPDIR points inside the tree, so anything left in it would also show in the comparison.
  test::ScopedEnvVar tmpdir_{"TMPDIR", tmp.host("Tmp")};
  MemoryStream out_;
  MemoryStream err_;
  std::unique_ptr<Env> host_;
  std::unique_ptr<CheckEnv> env_;
};

// The calls run one after another on the same tree, and the tree is compared once at the end. That
// catches a call that reports a refusal but changes something all the same. How a refusal looks
// depends on the call: false, a null stream, an empty name, or status 127 for a program.
TEST_F(CheckEnvRefusalTest, EveryChangeOutsideTheScratchDirectoryIsRefused) {
  const auto before = check_env_refusal_tree(tmp.path());
  Status why;
  // Each call, true when it was refused.
  const std::vector<std::pair<const char*, std::function<bool(CheckEnv&)>>> calls = {
      {"remove", [&](CheckEnv& e) { return !e.remove_file(up("HUB500.077")); }},
      {"remove by a way out of the scratch directory",
       [&](CheckEnv& e) { return !e.remove_file(scratch("..\\Uploads\\HUB500.077")); }},
      {"rename outside", [&](CheckEnv& e) { return !e.rename_file(up("HUB500.077"), up("HUB500.078")); }},
      {"rename into the scratch directory",
       [&](CheckEnv& e) { return !e.rename_file(up("HUB500.077"), scratch("HUB500.077")); }},
      {"rename out of the scratch directory",
       [&](CheckEnv& e) { return !e.rename_file(scratch("HUB600.077"), up("HUB600.077")); }},
      {"replace", [&](CheckEnv& e) { return !e.replace_file(up("HUB500.077"), tmp.program("Master") + "\\NODELIST.070"); }},
      {"replace from the scratch directory",
       [&](CheckEnv& e) { return !e.replace_file(scratch("HUB600.077"), up("HUB500.077")); }},
      {"open to write", [&](CheckEnv& e) { return !e.open(up("HUB500.077"), Access::Write, StreamMode::Binary, why); }},
      {"open to read and write",
       [&](CheckEnv& e) { return !e.open(up("HUB500.077"), Access::ReadWrite, StreamMode::Binary, why); }},
      {"open to append", [&](CheckEnv& e) { return !e.open(up("HUB500.077"), Access::Append, StreamMode::Text, why); }},
      {"open a new file", [&](CheckEnv& e) { return !e.open(up("NEW.TXT"), Access::CreateNew, StreamMode::Binary, why); }},
      {"lock", [&](CheckEnv& e) { return !e.lock_file(up("VORLIX.LCK"), false, why); }},
      {"lock in the scratch directory", [&](CheckEnv& e) { return !e.lock_file(scratch("VORLIX.LCK"), false, why); }},
      {"another program",
       [&](CheckEnv& e) { return e.run_program("/usr/bin/touch", {scratch("A"), scratch("B"), scratch("C")}) == 127; }},
      {"sync a directory", [&](CheckEnv& e) { return !e.sync_directory(tmp.program("Uploads")); }},
      {"make a directory", [&](CheckEnv& e) { return !e.make_directory(up("SUB")); }},
      {"make a named directory", [&](CheckEnv& e) { return !e.make_directory_named(up("SUB")); }},
      {"unpack outside",
       [&](CheckEnv& e) { return !e.unpack_archive(zip(e), up("HUB500.Z77"), tmp.program("Uploads"), "HUB500.*").ok(); }},
      {"unpack an archive from outside",
       [&](CheckEnv& e) { return !e.unpack_archive(zip(e), up("HUB500.Z77"), scratch(""), "HUB500.*").ok(); }},
      // Another run's leftovers are that run's to clear: nothing happens.
      {"clear another run's leftovers", [&](CheckEnv& e) { return e.clear_unpack_scratch(tmp.program("Uploads")).ok(); }},
      {"pack", [&](CheckEnv& e) { return !e.pack_archive(zip(e), up("NODELIST.Z77"), {up("HUB500.077")}, {true, ""}).ok(); }},
      {"make a scratch directory", [&](CheckEnv& e) { return e.make_scratch_directory(why).empty(); }},
      {"remove a directory with all it holds",
       [&](CheckEnv& e) { return !e.remove_scratch_directory(tmp.program("Uploads") + "\\"); }},
  };
  // EXPECT lets the loop go on after a failure. A call that went through can then spoil later
  // ones, for example by removing HUB500.077, so the first failure is the one to look at.
  for (const auto& [what, call] : calls) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(call(*env_));
  }
  // Clearing another run's leftovers reports success, so for that entry this comparison is the
  // real proof that nothing happened.
  EXPECT_EQ(check_env_refusal_tree(tmp.path()), before);
}

// The same kinds of call in the scratch directory work: the refusals above
// are the check's, not a host that refuses everything.
TEST_F(CheckEnvRefusalTest, ChangesInTheScratchDirectoryWork) {
  // The archive is copied in first because unpacking one that lies outside is refused even when
  // the target is the scratch directory.
  tmp.write("Scratch/HUB500.Z77", tmp.read("Uploads/HUB500.Z77"));
  Status why;
  // The file made here travels through the next steps: NEW.TXT becomes NEWER.TXT, takes the place
  // of HUB600.077 and is removed under that name, so none of the three names is in the final tree.
  std::unique_ptr<Stream> made = env_->open(scratch("NEW.TXT"), Access::CreateNew, StreamMode::Binary, why);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->puts("x"));
  EXPECT_TRUE(made->close());
  EXPECT_TRUE(env_->rename_file(scratch("NEW.TXT"), scratch("NEWER.TXT")));
  EXPECT_TRUE(env_->replace_file(scratch("NEWER.TXT"), scratch("HUB600.077")));
  // IN has to exist before the archive is unpacked into it below.
  EXPECT_TRUE(env_->make_directory(scratch("IN")));
  EXPECT_TRUE(env_->sync_directory(scratch("")));
  EXPECT_TRUE(env_->make_directory_named(scratch("KEPT")));
  const UnpackResult unpacked = env_->unpack_archive(zip(*env_), scratch("HUB500.Z77"), scratch("IN"), "HUB500.*");
  EXPECT_TRUE(unpacked.ok()) << unpacked.sentence << unpacked.status.message();
  EXPECT_EQ(tmp.read("Scratch/IN/HUB500.077"), "Hub,500,Hub_500,There,Op,-Unpublished-,300,\r\n");
  EXPECT_TRUE(env_->remove_file(scratch("HUB600.077")));
  EXPECT_EQ(env_->entry_type(scratch("HUB500.Z77")), EntryType::None);  // taken with its member
  // The whole directory is compared, so a temporary entry left behind by the unpacking would fail
  // the test too.
  EXPECT_EQ(check_env_refusal_tree(tmp.path() / "Scratch"),
            (std::map<std::string, std::string>{{"IN", "/"},
                                                {"IN/HUB500.077", "Hub,500,Hub_500,There,Op,-Unpublished-,300,\r\n"},
                                                {"KEPT", "/"}}));
}

}  // namespace
}  // namespace vx
