// Uploads that are not yet, or no longer, what they seem: one still being
// written when the run starts, two of one hub side by side, a rejected file
// beside an older rejected one, the permissions an uploader gave.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {

constexpr long long kRunClock = 953121600;  // kNow

class UploadsInMotion : public IntakeTree {
 protected:
  // Last week's copy of hub 500, which a week without a whole upload publishes.
  static std::string last_week() { return hub_line_in(500) + node_line_in(501); }
  static std::string last_week_list() { return hub_line(500) + node_line(501); }
};

// An upload that changed five seconds before the run may still be being
// written: it is left as it lies, with a line saying so; last week's copy
// is published, no notice goes out, nothing goes to the bad-file
// directory. The next run, the upload complete, gives what a run on the
// complete upload gives.
TEST_F(UploadsInMotion, UploadStillBeingWrittenIsLeftForTheNextRun) {
  const std::string zip = test::make_zip({{"HUB500.077", hub500_in()}});
  struct Case {
    const char* name;
    const char* upload;
    std::string part;
    std::string whole;
    std::string taken_as;  // the file the complete upload gives
  };
  const Case cases[] = {
      {"plain", "HUB500.TXT", hub500_in().substr(0, hub500_in().size() / 2), hub500_in(), "HUB500.TXT"},
      {"zip", "HUB500.Z77", zip.substr(0, zip.size() / 2), zip, "HUB500.077"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path() / "NL");
    for (const char* d : {"NL/MASTER", "NL/OUT", "NL/UP", "NL/MAIL", "NL/UPD", "NL/BAD", "NL/MSG"}) dir.mkdir(d);
    const std::string upload = std::string("NL/UP/") + c.upload;
    write("NL/MASTER/HUB500.070", last_week());
    write(upload, c.part);
    changed_at(upload, kRunClock - 5);

    auto result = run_net(kHub500Table);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out, host_paths(processing_out(std::string("Leaving \"C:\\NL\\UP\\") + c.upload +
                                                        "\" for the next run: it changed 5 seconds ago and may not "
                                                        "be whole yet\n"
                                                        "Processing Hub       500 -- file C:\\NL\\MASTER\\HUB500.070\n",
                                                    net100_body(last_week_list())),
                                     dir.path().string()));
    EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(last_week_list())));
    EXPECT_EQ(read(upload), c.part);
    EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.077", "NL/NET.CTL", "NL/OUT/NODELIST.077", upload}));

    // Complete, and settled by the next run.
    write(upload, c.whole);
    changed_at(upload, kRunClock - 3600);
    result = run({"NET.CTL"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list())));
    EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
    EXPECT_EQ(read("NL/MSG/1.MSG"), notification({c.taken_as + " received", 100, 500}, receipt_body(c.taken_as)));
    EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.077", "NL/MSG/1.MSG", "NL/NET.CTL",
                                                 "NL/OUT/NODELIST.077"}));
  }
}

// Two uploads of one hub: the newer is taken whatever the names' order; the
// older is filed as bad with a line, and never taken by a later week.
TEST_F(UploadsInMotion, OfTwoUploadsForOneLineTheNewerIsTaken) {
  write("NL/UP/HUB500.Z45", test::make_zip({{"HUB500.045", last_week()}}));
  write("NL/UP/HUB500.Z52", test::make_zip({{"HUB500.052", hub500_in()}}));
  changed_at("NL/UP/HUB500.Z45", kRunClock - 7 * 24 * 3600);
  changed_at("NL/UP/HUB500.Z52", kRunClock - 3600);

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, host_paths(processing_out("Passing over \"C:\\NL\\UP\\HUB500.Z45\": \"HUB500.Z52\" is a newer "
                                                  "upload of the same file\n"
                                                  "Moving \"C:\\NL\\UP\\HUB500.Z45\" to \"C:\\NL\\BAD\\HUB500.Z45\"\n"
                                                  "Attempting to unpack archive \"C:\\NL\\UP\\HUB500.Z52\"\n"
                                                  "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.052\n"
                                                  "Receipt 1.MSG to 1:100/500\n"
                                                  "Moving \"C:\\NL\\UP\\HUB500.052\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                                                  net100_body(hub500_list())),
                                   dir.path().string()));
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list())));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.Z45", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG",
                                               "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// A rejected file beside an older one of the same name in the bad-file
// directory takes a free name, and says which; both stay.
TEST_F(UploadsInMotion, RejectedFileBesideAnOlderOneKeepsBoth) {
  write("NL/BAD/HUB600.TXT", "last month's rejected upload\n");
  write("NL/BAD/HUB600.TXT.1", "the one before\n");
  write("NL/UP/HUB600.TXT", hub_line_in(601));

  const auto result = run_net("HUB 600 HUB600.TXT\n");
  ASSERT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_NE(result.out.find(host_paths("Keeping the older \"HUB600.TXT\" in \"C:\\NL\\BAD\": this one is filed as "
                                       "\"HUB600.TXT.2\"\n"
                                       "Moving \"C:\\NL\\UP\\HUB600.TXT\" to \"C:\\NL\\BAD\\HUB600.TXT.2\"\n",
                                       dir.path().string())),
            std::string::npos)
      << result.out;
  EXPECT_EQ(read("NL/BAD/HUB600.TXT"), "last month's rejected upload\n");
  EXPECT_EQ(read("NL/BAD/HUB600.TXT.1"), "the one before\n");
  EXPECT_EQ(read("NL/BAD/HUB600.TXT.2"), hub_line_in(601));
}

// Files filed into the master and bad-file directories get the permissions
// of the files the run makes (0666 less the umask), not the uploader's.
TEST_F(UploadsInMotion, FiledFilesGetTheRunsOwnPermissions) {
  write("NL/UP/HUB500.TXT", hub500_in());
  write("NL/UP/HUB600.TXT", hub_line_in(601));
  for (const char* f : {"NL/UP/HUB500.TXT", "NL/UP/HUB600.TXT"}) ::chmod(dir.host(f).c_str(), 0666);
  const mode_t before = ::umask(022);
  const auto result = run_net(kHub500Table + "HUB 600 HUB600.TXT\n");
  ::umask(before);
  ASSERT_EQ(result.status, 2) << result.out << result.err;
  const auto mode = [&](const std::string& rel) {
    struct stat st {};
    EXPECT_EQ(::stat(dir.host(rel).c_str(), &st), 0) << rel;
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode("NL/MASTER/HUB500.077"), 0644u);
  EXPECT_EQ(mode("NL/BAD/HUB600.TXT"), 0644u);
  EXPECT_EQ(mode("NL/OUT/NODELIST.077"), 0644u);
}

}  // namespace
}  // namespace vx::e2e
