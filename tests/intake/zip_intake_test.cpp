// Received files that are ZIP archives, ARC archives or plain text: what
// reaches the receiving directory, what the search then opens, what goes to
// the bad-file directory and what the submitter is told.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "intake/receive.h"
#include "intake_fixture.h"
#include "support/process.h"
#include "support/zip_maker.h"

namespace vx {
namespace {

using test::ZipMember;

// The hub number 500 matches the names HUB500.* that the archives carry. The search tested here
// does not judge the content: the 64-member case is opened although its members hold just an "x"
// line.
const std::string kZipSegment = "Hub,500,Hub_Town,Town,Op,-Unpublished-,300\r\n";

// An ARC archive made by the real archiver, holding kZipSegment under each name.
std::string arc_archive(const test::TempDir& dir, const std::vector<std::string>& names = {"hub500.123"}) {
  // The table below calls this three times in the same temporary directory. The arc command "a"
  // adds to an archive that already exists, so a made.a23 left from the call before would bring
  // its members along, and a single-name archive would hold several.
  std::filesystem::remove_all(dir.host("arcsrc"));
  std::filesystem::remove(dir.host("made.a23"));
  dir.mkdir("arcsrc");
  std::vector<std::string> args = {"a", dir.host("made.a23")};
  for (const std::string& name : names) {
    dir.write("arcsrc/" + name, kZipSegment);
    // arc runs inside arcsrc, so the members are passed as bare names, while the archive is given
    // by its host path and lands outside that directory.
    args.push_back(name);
  }
  test::ProcessResult made = test::run_process("/usr/bin/arc", args, dir.host("arcsrc"));
  // An ASSERT cannot stand in a function that returns a value. A failing arc is therefore recorded
  // with its error text, and the function goes on to read whatever there is.
  EXPECT_EQ(made.status, 0) << made.err;
  return dir.read("made.a23");
}

// Names count up from HUB500.100, so 65 members end at HUB500.164. All differ, which keeps the
// rule against a name stored twice out of the way and leaves the number of members as the one
// reason for refusal.
std::string many_members(int count) {
  std::vector<ZipMember> members;
  for (int i = 0; i < count; ++i) members.push_back({"HUB500." + std::to_string(100 + i), "x\r\n"});
  return test::make_zip(members);
}

// Just one of opened and reason is filled in for each case: an opened name for a file that can be
// used, a reason for a refused archive. The reason is set into the middle of longer texts, so it
// ends with its full stop and has no blank after it.
struct Received {
  const char* label;
  const char* upload;    // name in the upload directory
  std::string bytes;
  const char* opened;    // name of the file the search opens, "" for none
  std::string reason;    // the sentence the submitter is told, "" when unpacked
};

class ZipIntakeTest : public test::IntakeTest {
 protected:
  // Sorted because directory_iterator gives no fixed order. Names keep the letter case they have
  // on disk, and subdirectories are listed too, so a working directory left behind would spoil a
  // comparison.
  std::vector<std::string> entries(const std::string& sub) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.host(sub)))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ZipIntakeTest, ReceivedFilesTable) {
  const std::string good = test::make_zip({{"HUB500.123", kZipSegment}});
  std::string truncated = good.substr(0, good.size() / 2);
  const Received cases[] = {
      {"zip under a Z name", "HUB500.Z23", good, "HUB500.123", ""},
      {"zip under an A name", "hub500.a23", good, "HUB500.123", ""},
      {"arc archive", "HUB500.A23", arc_archive(dir), "HUB500.123", ""},
      {"plain text under a Z name", "HUB500.Z23", kZipSegment, "HUB500.Z23", ""},
      {"members of several letter cases", "HUB500.Z23",
       test::make_zip({{"hub500.123", kZipSegment}, {"Hub500.TXT", kZipSegment}}), "HUB500.123", ""},
      // Every member must be a plain file of the sub-segment's own name:
      // anything else makes the whole archive unusable.
      {"another sub-segment", "HUB500.Z23", test::make_zip({{"HUB501.123", kZipSegment}}), "",
       "It holds \"HUB501.123\"; only files HUB500.* may be in it."},
      {"another sub-segment beside its own", "HUB500.Z23",
       test::make_zip({{"HUB500.123", kZipSegment}, {"NODE77.TXT", kZipSegment}}), "",
       "It holds \"NODE77.TXT\"; only files HUB500.* may be in it."},
      {"extra member", "HUB500.Z23", test::make_zip({{"HUB500.123", kZipSegment}, {"readme.txt", "hello\r\n"}}),
       "", "It holds \"readme.txt\"; only files HUB500.* may be in it."},
      {"generic name", "HUB500.Z23", test::make_zip({{"segment.txt", kZipSegment}}), "",
       "It holds \"segment.txt\"; only files HUB500.* may be in it."},
      {"directory member", "HUB500.Z23",
       test::make_zip({{"sub/", "", ZipMember::Directory}, {"sub/HUB500.124", "deep\r\n"},
                       {"HUB500.123", kZipSegment}}),
       "", "It holds \"sub/\"; only files HUB500.* may be in it."},
      {"link beside a file", "HUB500.Z23",
       test::make_zip({{"HUB500.124", "/etc/passwd", ZipMember::Symlink}, {"HUB500.123", kZipSegment}}), "",
       "It holds \"HUB500.124\", which is not a plain file."},
      {"parent directory", "HUB500.Z23", test::make_zip({{"../HUB500.123", kZipSegment}}), "",
       "It holds \"../HUB500.123\"; only files HUB500.* may be in it."},
      {"absolute name", "HUB500.Z23", test::make_zip({{"/tmp/HUB500.123", kZipSegment}}), "",
       "It holds \"/tmp/HUB500.123\"; only files HUB500.* may be in it."},
      {"control character and a long name", "HUB500.Z23",
       test::make_zip({{"HUB500.123", kZipSegment}, {"\x1b[2J" + std::string(60, 'x'), kZipSegment}}), "",
       "It holds \"?[2J" + std::string(36, 'x') + "...\"; only files HUB500.* may be in it."},
      {"link only", "HUB500.Z23", test::make_zip({{"HUB500.123", "/etc/passwd", ZipMember::Symlink}}), "",
       "It holds \"HUB500.123\", which is not a plain file."},
      // Packed with a method that is not unpacked here (7-Zip's Deflate64):
      // the submitter is told which.
      {"Deflate64", "HUB500.Z23", test::with_zip_method(test::make_zip({{"HUB500.123", kZipSegment}}), 9), "",
       "It is packed with Deflate64 (method 9), which cannot be unpacked here; Deflate can."},
      {"method without a name", "HUB500.Z23", test::with_zip_method(test::make_zip({{"HUB500.123", kZipSegment}}), 77),
       "", "It is packed with method 77, which cannot be unpacked here; Deflate can."},
      {"arc archive of another sub-segment", "HUB500.A23", arc_archive(dir, {"hub501.123"}), "",
       "It holds \"hub501.123\"; only files HUB500.* may be in it."},
      {"arc archive with an extra member", "HUB500.A23", arc_archive(dir, {"hub500.123", "readme.txt"}), "",
       "It holds \"readme.txt\"; only files HUB500.* may be in it."},
      {"name stored twice", "HUB500.Z23", test::make_zip({{"HUB500.123", kZipSegment}, {"HUB500.123", "other\r\n"}}),
       "", "It holds the name HUB500.123 twice."},
      {"names differing in case", "HUB500.Z23",
       test::make_zip({{"HUB500.123", kZipSegment}, {"hub500.123", "other\r\n"}}), "",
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
    const Found r = find_in(input, run->cfg.uploads_dir, found, "HUB500", "", false);
    const std::string up = run->cfg.uploads_dir;
    if (*c.opened != '\0') {
      ASSERT_EQ(r, Found::Opened) << err.data();
      EXPECT_EQ(found, up + "\\" + c.opened);
      if (c.upload[7] != 'A' && c.upload[7] != 'a') {
        EXPECT_EQ(new_err(), "");
      }
      EXPECT_FALSE(message_exists(1));
      // One file is taken; the archive's other files are filed as bad, so
      // that no later week takes one of them.
      EXPECT_EQ(entries("UPLOADS").size(), 1u);
      for (const std::string& bad : entries("BAD")) EXPECT_NE(bad, std::string(c.upload));
    }
    if (c.reason.empty()) continue;
    // Not unpacked: nothing reached the directory, the upload is kept in the
    // bad-file directory, and the submitter is told why.
    const std::string upload = c.upload;
    EXPECT_EQ(r, Found::Nothing);
    EXPECT_EQ(entries("UPLOADS"), std::vector<std::string>{});
    EXPECT_EQ(entries("BAD"), std::vector<std::string>{upload});
    EXPECT_EQ(dir.read("BAD/" + upload), c.bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "HUB500.123"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/HUB500.123"));
    const std::string path = up + "\\" + upload;
    EXPECT_EQ(new_out(), dir.shown("Attempting to unpack archive \"" + path + "\"\nError report 1.MSG to 1:123/500\nMoving \"" +
                                   path + "\" to \"" + run->cfg.badfiles_dir + "\\" + upload + "\"\n"));
    // (The real arc says which files it extracts before that.)
    const std::string failure = dir.shown("Unable to unpack archive \"" + path + "\".  " + c.reason + "\n");
    EXPECT_EQ(new_err().substr(new_err().size() - std::min(new_err().size(), failure.size())), failure);
    EXPECT_EQ(message_subject(1), upload + " received with errors");
    EXPECT_EQ(message_body(1), "Unable to unpack archive \"" + upload + "\".  " + c.reason +
                                   "  Please resubmit it." + std::string(1, '\0'));
  }
}

// What an unpacked archive leaves: the file taken under the name it was
// stored with, no archive and no private directory; its other file is
// filed as bad.
TEST_F(ZipIntakeTest, UnpackedArchiveLeavesOnlyItsFiles) {
  dir.write("UPLOADS/HUB500.Z23", test::make_zip({{"HUB500.TXT", "text\r\n"}, {"hub500.123", kZipSegment}}));
  std::unique_ptr<Stream> input;
  std::string found;
  ASSERT_EQ(find_in(input, run->cfg.uploads_dir, found, "HUB500", "", false), Found::Opened);
  EXPECT_EQ(entries("UPLOADS"), (std::vector<std::string>{"hub500.123"}));
  EXPECT_EQ(entries("BAD"), (std::vector<std::string>{"HUB500.TXT"}));
  EXPECT_EQ(run->st.current_file_name, "HUB500.123");
}

// Without a bad-file directory a refused archive goes as a rejected file
// does, and so does the older upload it was chosen over.
TEST_F(ZipIntakeTest, RefusedArchiveWithoutBadFileDirectoryIsRemoved) {
  run->cfg.badfiles_dir.clear();
  dir.write("UPLOADS/HUB500.Z23", many_members(65));
  dir.write("UPLOADS/HUB500.ZZZ", kZipSegment);
  // The archive is the newer upload, so it is the one tried: written in the
  // same instant, either could be.
  std::filesystem::last_write_time(dir.host("UPLOADS/HUB500.ZZZ"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  std::unique_ptr<Stream> input;
  std::string found;
  EXPECT_NE(find_in(input, run->cfg.uploads_dir, found, "HUB500", "", false), Found::Opened);
  EXPECT_EQ(entries("UPLOADS"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vx
