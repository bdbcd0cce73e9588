// Archives that hold something other than their own sub-segment, through the
// real binary: a hub's archive carrying another hub's segment (a mistake or
// a forgery), a member under another name, an extra file beside the segment,
// and a member packed with a method that is not unpacked here. The archive
// is filed whole with the rejected files, nothing of it is left in the
// upload directory, the hub is told which member is wrong, and the list is
// made from the copies already kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"
#include "support/process.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {

const std::string kMembersTable = "HUB 500 HUB500\nHUB 600 HUB600\n";

// Hub 600's segment, as it would be forged into hub 500's archive.
std::string hub600_forged() { return hub_line_in(600) + node_line_in(666); }

struct MemberCase {
  const char* name;
  const char* upload;   // below NL/UP
  bool arc;             // packed by the real archiver, else a ZIP archive
  std::vector<std::pair<std::string, std::string>> members;
  std::string reason;   // what the hub is told
};

class IntakeMembers : public IntakeTree, public ::testing::WithParamInterface<MemberCase> {
 protected:
  // The archive of the case, under NL/UP.
  std::string make_archive(const MemberCase& c) {
    if (!c.arc) {
      std::vector<test::ZipMember> members;
      for (const auto& [name, data] : c.members) members.push_back({name, data});
      write(std::string("NL/UP/") + c.upload, test::make_zip(members));
    } else {
      dir.mkdir("NL/UP/SRC");
      for (const auto& [name, data] : c.members) {
        write("NL/UP/SRC/" + name, data);
        pack(std::string("UP/") + c.upload, "UP/SRC/" + name);
      }
      std::filesystem::remove(dir.path() / "NL/UP/SRC");
    }
    return read(std::string("NL/UP/") + c.upload);
  }
};

TEST_P(IntakeMembers, ArchiveIsSetAsideWholeAndTheHubToldWhy) {
  const MemberCase& c = GetParam();
  const std::string archive = make_archive(c);
  // Last week's copies of both hubs are kept in the master directory.
  write("NL/MASTER/HUB500.070", hub500_in());
  write("NL/MASTER/HUB600.070", hub_line_in(600));

  const auto result = run_net(kMembersTable);
  EXPECT_EQ(result.status, 2) << result.out << result.err;

  // Neither the forged hub 600 nor anything else of the archive is
  // published: both hubs come from their kept copies.
  const std::string body = net100_body(hub500_list() + hub_line(600));
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  const std::string upload = dir.host("NL/UP/" + std::string(c.upload));
  EXPECT_EQ(result.out.find("Node_666"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Attempting to unpack archive \"" + upload + "\"\nError report 1.MSG to 1:100/500\nMoving \"" + upload +
                            "\" to \"" + dir.host("NL/BAD/" + std::string(c.upload)) + "\"\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.err.find("Unable to unpack archive \"" + upload + "\".  " + c.reason + "\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({std::string(c.upload) + " received with errors", 100, 500},
                         std::string("Unable to unpack archive \"") + c.upload + "\".  " + c.reason +
                             "  Please resubmit it."));
  // Every byte of the archive is in the bad-file directory, and nothing
  // else came of it.
  EXPECT_EQ(read(std::string("NL/BAD/") + c.upload), archive);
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/" + std::string(c.upload), "NL/MASTER/HUB500.077",
                                               "NL/MASTER/HUB600.077", "NL/MSG/1.MSG", "NL/NET.CTL",
                                               "NL/OUT/NODELIST.077"}));
}

INSTANTIATE_TEST_SUITE_P(
    IntakeRuns, IntakeMembers,
    ::testing::Values(
        MemberCase{"ZipForgedSegment", "HUB500.Z77", false, {{"HUB600.TXT", hub600_forged()}},
                   "It holds \"HUB600.TXT\"; only files HUB500.* may be in it."},
        MemberCase{"ZipWrongName", "HUB500.Z77", false, {{"segment.txt", hub500_in()}},
                   "It holds \"segment.txt\"; only files HUB500.* may be in it."},
        MemberCase{"ZipExtraMember", "HUB500.Z77", false,
                   {{"HUB500.077", hub500_in()}, {"readme.txt", "Greetings from hub 500\r\n"}},
                   "It holds \"readme.txt\"; only files HUB500.* may be in it."},
        MemberCase{"ArcForgedSegment", "HUB500.A77", true, {{"HUB600.077", hub600_forged()}},
                   "It holds \"HUB600.077\"; only files HUB500.* may be in it."},
        MemberCase{"ArcForgedBesideItsOwn", "HUB500.A77", true,
                   {{"HUB500.077", hub500_in()}, {"HUB600.077", hub600_forged()}},
                   "It holds \"HUB600.077\"; only files HUB500.* may be in it."},
        MemberCase{"ArcWrongName", "HUB500.A77", true, {{"HUB501.077", hub500_in()}},
                   "It holds \"HUB501.077\"; only files HUB500.* may be in it."}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A ZIP archive made by 7-Zip with its Deflate64 method, which is not
// unpacked here: the hub is told the method, and the archive is kept whole.
TEST_F(IntakeTree, Deflate64ArchiveIsRefusedNamingTheMethod) {
  const std::string seven = host_program("7z");
  if (!std::filesystem::exists(seven)) GTEST_SKIP() << "7z is not installed";
  dir.mkdir("SRC");
  write("SRC/HUB500.077", hub500_in());
  const auto made =
      test::run_process(seven, {"a", "-tzip", "-mm=Deflate64", dir.host("NL/UP/HUB500.Z77"), "HUB500.077"},
                        dir.host("SRC"));
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  std::filesystem::remove_all(dir.path() / "SRC");
  const std::string archive = read("NL/UP/HUB500.Z77");
  write("NL/MASTER/HUB500.070", hub500_in());

  const auto result = run_net("HUB 500 HUB500\n");
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  const std::string reason = "It is packed with Deflate64 (method 9), which cannot be unpacked here; Deflate can.";
  EXPECT_EQ(after_banner(result.err),
            host_paths("Unable to unpack archive \"C:\\NL\\UP\\HUB500.Z77\".  " + reason + "\n", dir.path().string()));
  EXPECT_EQ(read("NL/MSG/1.MSG"), notification({"HUB500.Z77 received with errors", 100, 500},
                                               "Unable to unpack archive \"HUB500.Z77\".  " + reason +
                                                   "  Please resubmit it."));
  EXPECT_EQ(read("NL/BAD/HUB500.Z77"), archive);
  EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list())));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/BAD/HUB500.Z77", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG",
                                               "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

}  // namespace
}  // namespace vx::e2e
