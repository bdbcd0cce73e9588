// A Linux coordinator's tree with mixed-case names and NAMES LOWER: every
// path the run prints, on the console and in its log, is the host path of
// the file as it is, and can be opened as printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace vx::e2e {
namespace {

namespace fs = std::filesystem;

// Every absolute path below root that text mentions, up to a quote, a blank
// or the line end.
std::set<std::string> host_paths_e2e_mentioned(const std::string& text, const std::string& root) {
  std::set<std::string> found;
  for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at + 1)) {
    std::size_t end = text.find_first_of("\" \n", at);
    if (end == std::string::npos) end = text.size();
    found.insert(text.substr(at, end - at));
    at = end - 1;
  }
  return found;
}

class HostPathsE2e : public ::testing::Test {
 protected:
  HostPathsE2e() {
    for (const char* d : {"Region93/Master", "Region93/Spool/Inb", "Region93/Bad", "Region93/Out",
                          "Region93/NetMail", "Region93/Log"})
      dir.mkdir(d);
  }
  std::string home() const { return dir.host("Region93"); }
  // The names of the message directory's files.
  std::set<std::string> names_in_netmail() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() / "Region93/NetMail")) names.insert(e.path().filename().string());
    return names;
  }

  test::TempDir dir;
};

TEST_F(HostPathsE2e, EveryPrintedPathIsTheHostFileAsItIs) {
  dir.write("Region93/Region93.Ctl",
            "MAKE NETWORK 931 Net931.Txt\nNETADDRESS 2:931/0\nMASTER Master\nUPLOADS Spool/Inb\n"
            "BADFILES Bad\nOUTPATH Out\nMESSAGES NetMail\nOUTFILE NET931\nOUTDIFF NETDIFF\n"
            "ARCHIVER ZIP\nNAMES LOWER\nNOTIFY ALL\nSUBMIT 2:93/0\nLOGFILE Log/Vorlix.Log\n"
            "COMMENTS Log/Comments.Log\nFILES\nHUB 100 HUB100\nHUB 200 Hub200\n");
  dir.write("Region93/Master/Net931.Txt", "Host,931,Net_931,Town,Op,2-555-931-0000,9600\r\n");
  dir.write("Region93/Spool/Inb/hub100.txt",
            ";Comment from hub 100\r\nHub,100,H100,Town,Op,2-555-100-0000,9600\r\n"
            ",101,N101,Town,Op,555-1,9600\r\n");
  dir.write("Region93/Spool/Inb/Hub200.Txt", "Hub,201,H200,Town,Op,2-555-200-0000,9600\r\n");
  const std::set<std::string> uploads = {home() + "/Spool/Inb/hub100.txt", home() + "/Spool/Inb/Hub200.Txt"};

  const auto r = test::run_process(test::vorlix_binary(), {"./Region93.Ctl"}, home(),
                                   {{"VORLIX_NOW", kNow}, {"TZ", "UTC"}});
  ASSERT_EQ(r.status, 2) << r.out << r.err;
  const std::string log = dir.read("Region93/Log/vorlix.log");

  // The lines that name files, as the coordinator sees them.
  const std::vector<std::string> lines = {
      "Processing Hub       100 -- file " + home() + "/Spool/Inb/hub100.txt\n",
      "\nhub100.txt -- Phone number \"555-1\" has fewer than 3 parts\n",
      "Moving \"" + home() + "/Spool/Inb/hub100.txt\" to \"" + home() + "/Master/hub100.077\"\n",
      "Fatal error(s) caused file \"Hub200.Txt\" to be rejected",
      "Moving \"" + home() + "/Spool/Inb/Hub200.Txt\" to \"" + home() + "/Bad/hub200.txt\"\n",
      "Creating archive \"" + home() + "/Out/net931.z77\" containing \"" + home() + "/Out/net931.077\"\n",
      "Sending \"" + home() + "/Out/net931.z77\" to 93/0\n"};
  for (const std::string& line : lines) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    const std::size_t begin = line[0] == '\n' ? 1 : 0;
    const std::size_t end = line.back() == '\n' ? line.size() - 1 : line.size();
    EXPECT_NE(log.find(line.substr(begin, end - begin)), std::string::npos) << line;
  }
  EXPECT_NE(r.err.find("Old file \"" + home() + "/Out/net931.070\" does not exist"), std::string::npos)
      << r.err;
  // Each message written is named as it is in the message directory (with
  // lower-case names 1.msg is left to the tosser).
  for (const char* line : {"Error report 2.msg to 2:931/100\n", "Error report 3.msg to 2:931/200\n",
                           "File attach 4.msg to 2:93/0\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
  EXPECT_EQ(names_in_netmail(), (std::set<std::string>{"2.msg", "3.msg", "4.msg"}));

  // Every path printed names a file that is there, or an upload that was
  // there when it was printed and has been filed away since.
  std::set<std::string> printed = host_paths_e2e_mentioned(r.out + r.err + log, dir.path().string());
  EXPECT_GE(printed.size(), 7u);
  for (const std::string& path : printed) {
    if (path == home() + "/Out/net931.070") continue;  // told as missing
    if (uploads.count(path) != 0) {
      EXPECT_FALSE(fs::exists(path)) << path;
      EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path())) << path;
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path << " is printed but cannot be opened";
  }

  // The comments log and the messages to the hubs name the files as they are.
  std::string logs;
  for (const auto& e : fs::directory_iterator(dir.path() / "Region93/Log")) logs += test::read_file(e.path());
  EXPECT_NE(logs.find("Comments from hub100.txt:"), std::string::npos) << logs;
  std::string bodies;
  for (const auto& e : fs::directory_iterator(dir.path() / "Region93/NetMail")) bodies += test::read_file(e.path());
  EXPECT_NE(bodies.find("Your nodelist update, hub100.txt, has been received"), std::string::npos);
  EXPECT_NE(bodies.find("Fatal error(s) caused file \"Hub200.Txt\" to be rejected"), std::string::npos);
}

// A directory that cannot be used is named as the host path it was taken
// for, with what is wrong with it; the error names the control-file line.
TEST_F(HostPathsE2e, DirectoryErrorsNameTheHostPathAndTheLine) {
  dir.write("Region93/Master/Notes.txt", "x");
  dir.write("Region93/Net.ctl", "MAKE NETWORK 931\nMASTER Master\nOUTPATH Out\nOUTFILE NET931\n"
                                "BADFILES Badfiles\nUPLOADS Master/Notes.txt\n");
  const auto r = test::run_process(test::vorlix_binary(), {home() + "/Net.ctl"}, home(),
                                   {{"VORLIX_NOW", kNow}, {"TZ", "UTC"}});
  EXPECT_EQ(r.status, 255);
  const std::string label = home() + "/Net.ctl:";
  EXPECT_NE(r.err.find(label + "5: BADFILES Badfiles\n -- Invalid Path -- \"" + home() +
                       "/Badfiles\": does not exist\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(label + "6: UPLOADS Master/Notes.txt\n -- Invalid Path -- \"" + home() +
                       "/Master/Notes.txt\": is not a directory\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace vx::e2e
