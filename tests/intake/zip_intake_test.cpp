// Received files that are ZIP archives, ARC archives or plain text: what
// reaches the receiving directory, what the search then opens, what goes to
// the bad-file directory and what the submitter is told.
#include <gtest/gtest.h>

#include <filesystem>

#include "intake/receive.h"
#include "intake_fixture.h"
#include "support/process.h"
#include "support/zip_maker.h"

namespace vx {
namespace {

using test::ZipMember;

const std::string kSegment = "Hub,500,Hub_Town,Town,Op,-Unpublished-,300\r\n";

std::string arc_archive(const test::TempDir& dir) {
  dir.mkdir("arcsrc");
  dir.write("arcsrc/hub500.123", kSegment);
  test::ProcessResult made =
      test::run_process("/usr/bin/arc", {"a", dir.host("made.a23"), "hub500.123"}, dir.host("arcsrc"));
  EXPECT_EQ(made.status, 0) << made.err;
  return dir.read("made.a23");
}

std::string many_members(int count) {
  std::vector<ZipMember> members;
  for (int i = 0; i < count; ++i) members.push_back({"HUB500." + std::to_string(100 + i), "x\r\n"});
  return test::make_zip(members);
}

struct Received {
  const char* label;
  const char* upload;    // name in the upload directory
  std::string bytes;
  const char* opened;    // name of the file the search opens, "" for none
  const char* reason;    // the sentence the submitter is told, "" when unpacked
};

class ZipIntakeTest : public test::IntakeTest {
 protected:
  std::vector<std::string> entries(const std::string& sub) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.host(sub)))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ZipIntakeTest, ReceivedFilesTable) {
  const std::string good = test::make_zip({{"HUB500.123", kSegment}});
  std::string truncated = good.substr(0, good.size() / 2);
  const Received cases[] = {
      {"zip under a Z name", "HUB500.Z23", good, "HUB500.123", ""},
      {"zip under an A name", "hub500.a23", good, "HUB500.123", ""},
      {"arc archive", "HUB500.A23", arc_archive(dir), "HUB500.123", ""},
      {"plain text under a Z name", "HUB500.Z23", kSegment, "HUB500.Z23", ""},
      {"directory member", "HUB500.Z23",
       test::make_zip({{"sub/", "", ZipMember::Directory}, {"sub/HUB500.124", "deep\r\n"},
                       {"HUB500.123", kSegment}}),
       "HUB500.123", ""},
      {"link beside a file", "HUB500.Z23",
       test::make_zip({{"HUB500.124", "/etc/passwd", ZipMember::Symlink}, {"HUB500.123", kSegment}}),
       "HUB500.123", ""},
      {"parent directory", "HUB500.Z23", test::make_zip({{"../HUB500.123", kSegment}}), "",
       "It holds no file that can be used."},
      {"absolute name", "HUB500.Z23", test::make_zip({{"/tmp/HUB500.123", kSegment}}), "",
       "It holds no file that can be used."},
      {"link only", "HUB500.Z23", test::make_zip({{"HUB500.123", "/etc/passwd", ZipMember::Symlink}}), "",
       "It holds no file that can be used."},
      {"name stored twice", "HUB500.Z23", test::make_zip({{"HUB500.123", kSegment}, {"HUB500.123", "other\r\n"}}),
       "", "It holds the name HUB500.123 twice."},
      {"names differing in case", "HUB500.Z23",
       test::make_zip({{"HUB500.123", kSegment}, {"hub500.123", "other\r\n"}}), "",
       "It holds the name hub500.123 twice."},
      {"64 members", "HUB500.Z23", many_members(64), "HUB500.100", ""},
      {"65 members", "HUB500.Z23", many_members(65), "", "It holds more than 64 files."},
      {"packed too tightly", "HUB500.Z23", test::make_zip({{"HUB500.123", std::string(2 << 20, ' ')}}), "",
       "It is packed more tightly than a list can be."},
      {"truncated", "HUB500.Z23", truncated, "", "It is damaged or incomplete."},
      {"empty archive", "HUB500.Z23", std::string("PK\5\6") + std::string(18, '\0'), "",
       "It holds no file that can be used."},
  };
  for (const Received& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(dir.host("UPLOADS"));
    std::filesystem::remove_all(dir.host("BAD"));
    std::filesystem::remove_all(dir.host("MSGS"));
    for (const char* d : {"UPLOADS", "BAD", "MSGS"}) dir.mkdir(d);
    start();
    enable_messages();
    const std::size_t out_at = out.data().size();
    const std::size_t err_at = err.data().size();
    auto new_out = [&] { return out.data().substr(out_at); };
    auto new_err = [&] { return err.data().substr(err_at); };
    dir.write(std::string("UPLOADS/") + c.upload, c.bytes);

    std::unique_ptr<Stream> input;
    std::string found;
    const int r = find_in_directory(*run, input, run->cfg.uploads_dir, found, "HUB500", "", false);
    const std::string up = run->cfg.uploads_dir;
    if (*c.opened != '\0') {
      ASSERT_EQ(r, 1) << err.data();
      EXPECT_EQ(found, up + "\\" + c.opened);
      if (std::string(c.label) != "arc archive") {
        EXPECT_EQ(new_err(), "");
      }
      EXPECT_FALSE(message_exists(1));
      EXPECT_EQ(entries("BAD"), std::vector<std::string>{});
    }
    if (*c.reason == '\0') continue;
    // Not unpacked: nothing reached the directory, the upload is kept in the
    // bad-file directory, and the submitter is told why.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(entries("UPLOADS"), std::vector<std::string>{});
    EXPECT_EQ(entries("BAD"), std::vector<std::string>{"HUB500.Z23"});
    EXPECT_EQ(dir.read("BAD/HUB500.Z23"), c.bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "HUB500.123"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/HUB500.123"));
    const std::string path = up + "\\HUB500.Z23";
    EXPECT_EQ(new_out(), dir.shown("Attempting to unpack archive \"" + path + "\"\nMoving \"" + path + "\" to \"" +
                              run->cfg.badfiles_dir + "\\HUB500.Z23\"\n"));
    EXPECT_EQ(new_err(), dir.shown("Unable to unpack archive \"" + path + "\".  " + c.reason + "\n"));
    EXPECT_EQ(message_subject(1), "HUB500.Z23 received with errors");
    EXPECT_EQ(message_body(1), "Unable to unpack archive \"HUB500.Z23\".  " + std::string(c.reason) +
                                   "  Please resubmit it." + std::string(1, '\0'));
  }
}

// What an unpacked archive leaves: its file under the name it was stored
// with, no archive and no private directory.
TEST_F(ZipIntakeTest, UnpackedArchiveLeavesOnlyItsPlainFiles) {
  dir.write("UPLOADS/HUB500.Z23",
            test::make_zip({{"sub/", "", ZipMember::Directory}, {"sub/HUB500.124", "deep\r\n"},
                            {"HUB500.124", "/etc/passwd", ZipMember::Symlink}, {"hub500.123", kSegment}}));
  std::unique_ptr<Stream> input;
  std::string found;
  ASSERT_EQ(find_in_directory(*run, input, run->cfg.uploads_dir, found, "HUB500", "", false), 1);
  EXPECT_EQ(entries("UPLOADS"), std::vector<std::string>{"hub500.123"});
  EXPECT_EQ(run->st.current_file_name, "HUB500.123");
}

// Without a bad-file directory a refused archive goes as a rejected file does.
TEST_F(ZipIntakeTest, RefusedArchiveWithoutBadFileDirectoryIsRemoved) {
  run->cfg.badfiles_dir.clear();
  dir.write("UPLOADS/HUB500.Z23", many_members(65));
  dir.write("UPLOADS/HUB500.ZZZ", kSegment);
  std::unique_ptr<Stream> input;
  std::string found;
  ASSERT_EQ(find_in_directory(*run, input, run->cfg.uploads_dir, found, "HUB500", "", false), 1);
  EXPECT_EQ(found, run->cfg.uploads_dir + "\\HUB500.ZZZ");
  EXPECT_EQ(entries("UPLOADS"), std::vector<std::string>{"HUB500.ZZZ"});
}

}  // namespace
}  // namespace vx
