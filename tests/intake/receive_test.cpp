// Finding a submitted sub-segment: the order of the directories, explicit
// and generic names, kept generations, archives unpacked through ARC, and
// names that cannot be handled safely.
#include "intake/receive.h"

#include <gtest/gtest.h>

#include <set>

#include <chrono>

#include <filesystem>

#include "intake_fixture.h"
#include "support/process.h"

namespace vx {
namespace {

using test::IntakeTest;

// Reads until getc() gives a negative value, so a zero byte in the input stays in the text. The
// stream is used up afterwards.
std::string read_all(Stream& s) {
  std::string text;
  for (int c = s.getc(); c >= 0; c = s.getc()) text.push_back(static_cast<char>(c));
  return text;
}

class ReceiveTest : public IntakeTest {
 protected:
  Found find(const std::string& where, const std::string& base, const std::string& ext, bool kept) {
    input.reset();
    found.clear();
    return find_in(input, where, found, base, ext, kept);
  }
  int search(const std::string& table_name, int stage, bool received_only = false) {
    input.reset();
    found.clear();
    return search_for(input, table_name, found, stage, received_only);
  }
  std::string content() { return input ? read_all(*input) : std::string("(none)"); }

  std::unique_ptr<Stream> input;
  std::string found;
};

TEST_F(ReceiveTest, ExplicitExtensionOpensTheFileEvenWhenItLooksLikeAnArchive) {
  dir.write("UPLOADS/hub500.a23", "not an archive\r\n");
  dir.write("UPLOADS/HUB500.D23", "not a difference file\r\n");
  struct Case {
    const char* ext;
    const char* name;
  };
  for (const Case& c : {Case{"A23", "HUB500.A23"}, Case{"d23", "HUB500.D23"}}) {
    SCOPED_TRACE(c.ext);
    ASSERT_EQ(find(run->cfg.uploads_dir, "HUB500", c.ext, false), Found::Opened);
    EXPECT_EQ(found, run->cfg.uploads_dir + "\\" + c.name);
    EXPECT_EQ(run->st.current_file_name, c.name);
  }
  EXPECT_EQ(content(), "not a difference file\n");
  EXPECT_TRUE(dir.exists("UPLOADS/hub500.a23"));
  EXPECT_EQ(out.data(), "");  // no unpacking, no application
}

TEST_F(ReceiveTest, KeptDirectoryGenericNameFindsOnlyTheThreeIssuesNewestFirst) {
  dir.write("MASTER/NET5.056", "three weeks\n");
  dir.write("MASTER/NET5.A70", "archive\n");
  dir.write("MASTER/NET5", "bare\n");
  EXPECT_EQ(find(run->cfg.master_dir, "NET5", "", true), Found::Nothing);
  dir.write("MASTER/net5.063", "two weeks\n");
  ASSERT_EQ(find(run->cfg.master_dir, "NET5", "", true), Found::Opened);
  EXPECT_EQ(content(), "two weeks\n");
  EXPECT_EQ(run->st.current_file_name, "NET5.063");
  dir.write("MASTER/NET5.070", "last week\n");
  ASSERT_EQ(find(run->cfg.master_dir, "NET5", "", true), Found::Opened);
  EXPECT_EQ(content(), "last week\n");
  dir.write("MASTER/NET5.077", "this week\n");
  ASSERT_EQ(find(run->cfg.master_dir, "net5", "", true), Found::Opened);
  EXPECT_EQ(content(), "this week\n");
  EXPECT_EQ(found, run->cfg.master_dir + "\\NET5.077");
}

TEST_F(ReceiveTest, ReceivingDirectoryTakesTheFirstMatchInDirectoryOrder) {
  dir.write("UPLOADS/NET5.B01", "b\n");
  dir.write("UPLOADS/net5.123", "digits\n");
  dir.write("UPLOADS/NET55.000", "other segment\n");
  ASSERT_EQ(find(run->cfg.uploads_dir, "NET5", "", false), Found::Opened);
  EXPECT_EQ(content(), "digits\n");
  EXPECT_EQ(found, run->cfg.uploads_dir + "\\NET5.123");
  EXPECT_EQ(run->st.current_file_name, "NET5.123");
}

TEST_F(ReceiveTest, EmptyDirectorySettingFindsNothing) {
  EXPECT_EQ(find("", "NET5", "", false), Found::Nothing);
  EXPECT_EQ(find("", "NET5", "", true), Found::Nothing);
}

// Each result is passed back as the next stage, which walks through uploads, mail files, update
// and master. All four hold a match, so a skipped or repeated directory shows up as a wrong
// source.
TEST_F(ReceiveTest, SearchOrderStagesAndReceivedOnly) {
  dir.write("UPLOADS/NET5.111", "upload\n");
  dir.write("MAILFILES/NET5.222", "mail\n");
  dir.write("UPDATE/NET5.070", "update\n");
  dir.write("MASTER/NET5.063", "master\n");
  EXPECT_EQ(search("NET5", SOURCE_NONE), SOURCE_UPLOADS);
  EXPECT_EQ(content(), "upload\n");
  EXPECT_EQ(search("NET5", SOURCE_UPLOADS), SOURCE_MAILFILES);
  EXPECT_EQ(search("NET5", SOURCE_MAILFILES), SOURCE_UPDATE);
  EXPECT_EQ(content(), "update\n");
  EXPECT_EQ(search("NET5", SOURCE_UPDATE), SOURCE_MASTER);
  EXPECT_EQ(content(), "master\n");
  EXPECT_EQ(search("NET5", SOURCE_MASTER), SOURCE_NONE);
  // With received_only the search ends after the mail files, although the update and master
  // directories both still hold a match.
  EXPECT_EQ(search("NET5", SOURCE_MAILFILES, true), SOURCE_NONE);

  run->cfg.update_dir.clear();  // no UPDATE setting: skipped
  EXPECT_EQ(search("NET5", SOURCE_MAILFILES), SOURCE_MASTER);
  EXPECT_EQ(search("NET5", SOURCE_NONE, true), SOURCE_UPLOADS);
  std::filesystem::remove(dir.host("UPLOADS/NET5.111"));
  std::filesystem::remove(dir.host("MAILFILES/NET5.222"));
  EXPECT_EQ(search("NET5", SOURCE_NONE, true), SOURCE_NONE);  // only in the master directory
}

// An archive made with the real arc: unpacked, deleted, and its content found
// by the next pass under its upper-cased name.
TEST_F(ReceiveTest, ArchiveIsUnpackedDeletedAndItsFileFound) {
  dir.mkdir("src");
  dir.write("src/hub500.123", "HUB,500,Hub,Town,Op,-Unpublished-,300\r\n");
  test::ProcessResult made = test::run_process("/usr/bin/arc", {"a", dir.host("hub500.a23"), "hub500.123"},
                                               dir.host("src"));
  ASSERT_EQ(made.status, 0) << made.err;
  std::filesystem::rename(dir.host("hub500.a23"), dir.host("UPLOADS/hub500.a23"));

  ASSERT_EQ(find(run->cfg.uploads_dir, "HUB500", "", false), Found::Opened);
  EXPECT_EQ(out.data(), dir.shown("Attempting to unpack archive \"" + run->cfg.uploads_dir + "\\hub500.a23\"\n"));
  EXPECT_FALSE(dir.exists("UPLOADS/hub500.a23"));
  EXPECT_EQ(content(), "HUB,500,Hub,Town,Op,-Unpublished-,300\n");
  EXPECT_EQ(run->st.current_file_name, "HUB500.123");
  EXPECT_EQ(found, run->cfg.uploads_dir + "\\HUB500.123");
}

class FailingArchiverTest : public ReceiveTest {
 protected:
  // /bin/false ignores its arguments and exits with a failure, so every unpacking in these tests
  // fails without depending on the archive's content.
  void SetUp() override {
    ReceiveTest::SetUp();
    arc_.set("/bin/false");
    start();
    enable_messages();
  }
};

// An archive the archiver refuses is the submitter's fault: it is filed
// with the rejected files (never deleted), the submitter is told, and the
// run's result says a file was rejected. It was the newest upload: the
// older ones beside it are filed as bad unread, and the search goes on in
// the next directory.
TEST_F(FailingArchiverTest, FailedUnpackTellsTheSubmitterAndTheSearchGoesOn) {
  dir.write("UPLOADS/hub500.a23", "garbage");
  dir.write("UPLOADS/HUB500.A24", "more garbage");
  dir.write("UPLOADS/HUB500.Z99", "an older full file\n");
  dir.write("MAILFILES/HUB500.TXT", "the full file\n");
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(dir.host("UPLOADS/hub500.a23"), now - std::chrono::minutes(10));
  std::filesystem::last_write_time(dir.host("UPLOADS/HUB500.A24"), now - std::chrono::minutes(20));
  std::filesystem::last_write_time(dir.host("UPLOADS/HUB500.Z99"), now - std::chrono::minutes(30));
  ASSERT_EQ(search("HUB500", SOURCE_NONE), SOURCE_MAILFILES);
  EXPECT_EQ(content(), "the full file\n");
  EXPECT_EQ(names_in("UPLOADS"), std::set<std::string>{});
  EXPECT_EQ(dir.read("BAD/HUB500.A23"), "garbage");
  EXPECT_EQ(dir.read("BAD/HUB500.A24"), "more garbage");
  EXPECT_EQ(dir.read("BAD/HUB500.Z99"), "an older full file\n");
  EXPECT_EQ(set_aside, Severity::kRejected);
  const std::string up = run->cfg.uploads_dir;
  EXPECT_EQ(err.data(), dir.shown("Unable to unpack archive \"" + up + "\\hub500.a23\".  "));
  EXPECT_EQ(message_body(1), "Unable to unpack archive \"hub500.a23\".  Please resubmit it." + std::string(1, '\0'));
  EXPECT_EQ(message_subject(1), "HUB500.A23 received with errors");
  EXPECT_FALSE(message_exists(2));
}

// The flags govern only the notice. The archive is still moved to BAD, and the search still goes
// on through the remaining directories.
TEST_F(FailingArchiverTest, WithoutNotificationsNoNoticeIsWritten) {
  run->st.notify_flags = 0;
  dir.write("MAILFILES/HUB500.A23", "garbage");
  EXPECT_EQ(search("HUB500", SOURCE_NONE), SOURCE_NONE);
  EXPECT_FALSE(dir.exists("MAILFILES/HUB500.A23"));
  EXPECT_EQ(dir.read("BAD/HUB500.A23"), "garbage");
  EXPECT_FALSE(message_exists(1));
}

// A stand-in archiver whose archives always hold the other one: the search
// stops unpacking after a while and opens what it finds as it is.
TEST_F(ReceiveTest, ArchivesThatKeepBringingEachOtherBackAreCutShort) {
  dir.write("chain.sh",
            "#!/bin/sh\n"
            "case \"$2\" in *A01) next=NET5.A02 ;; *) next=NET5.A01 ;; esac\n"
            "echo chain > \"$next\"\n");
  std::filesystem::permissions(dir.host("chain.sh"), std::filesystem::perms::owner_all);
  arc_.set(dir.host("chain.sh"));
  start();
  dir.write("UPLOADS/NET5.A01", "first\n");
  ASSERT_EQ(find(run->cfg.uploads_dir, "NET5", "", false), Found::Opened);
  EXPECT_EQ(content(), "chain\n");
  std::size_t unpacked = 0;
  for (std::size_t at = out.data().find("Attempting"); at != std::string::npos;
       at = out.data().find("Attempting", at + 1)) {
    ++unpacked;
  }
  EXPECT_EQ(unpacked, 64u);
  EXPECT_EQ(err.data(), "");
}

// A real arc archive that is no archive: arc itself fails.
TEST_F(ReceiveTest, ArchiveThatArcCannotReadIsSetAside) {
  // The extension alone makes this an archive in a generic search, although its bytes are plain
  // text.
  dir.write("UPLOADS/HUB500.A23", "this is not an arc archive");
  EXPECT_EQ(search("HUB500", SOURCE_NONE), SOURCE_NONE);
  EXPECT_FALSE(dir.exists("UPLOADS/HUB500.A23"));
  EXPECT_EQ(dir.read("BAD/HUB500.A23"), "this is not an arc archive");
  EXPECT_NE(err.data().find("Unable to unpack archive"), std::string::npos);
}

// Names that the program's own path form cannot address, or not address
// unambiguously, are left where they are and the next file is taken.
TEST_F(ReceiveTest, NamesThatCannotBeAddressedAreLeftAlone) {
  dir.write("UPLOADS/NET5.1\\..\\..\\X", "escape\n");
  dir.write("UPLOADS/NET5.2\nX", "control character\n");
  dir.write("UPLOADS/NET5.3:X", "drive colon\n");
  dir.write("UPLOADS/NET5.444", "one\n");
  dir.write("UPLOADS/net5.444", "its twin\n");
  dir.write("UPLOADS/NET5.5 $;'\"`x", "odd but plain\n");
  ASSERT_EQ(find(run->cfg.uploads_dir, "NET5", "", false), Found::Opened);
  EXPECT_EQ(content(), "odd but plain\n");
  EXPECT_EQ(run->st.current_file_name, "NET5.5 $;'\"`X");
  for (const char* name : {"NET5.1\\..\\..\\X", "NET5.2\nX", "NET5.3:X", "NET5.444", "net5.444"}) {
    EXPECT_TRUE(dir.exists(std::string("UPLOADS/") + name)) << name;
  }
  EXPECT_NE(err.data().find("NET5.444"), std::string::npos);
}

TEST_F(ReceiveTest, NameThatWouldBeCutAt255CharactersIsLeftAlone) {
  const std::string up = run->cfg.uploads_dir;
  ASSERT_LT(up.size(), 200u);
  // dir + '\' + name of exactly 256 characters: the path would be cut to the
  // name of the other file.
  std::string short_name = "NET5.ZZ" + std::string(255 - up.size() - 1 - 7, 'Z');
  std::string long_name = short_name + "Q";
  ASSERT_EQ(up.size() + 1 + short_name.size(), 255u);
  dir.write("UPLOADS/" + long_name, "long\n");
  dir.write("UPLOADS/" + short_name, "short\n");
  ASSERT_EQ(find(up, "NET5", "", false), Found::Opened);
  EXPECT_EQ(content(), "short\n");
  EXPECT_TRUE(dir.exists("UPLOADS/" + long_name));
}

}  // namespace
}  // namespace vx
