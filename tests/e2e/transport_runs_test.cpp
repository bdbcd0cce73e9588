// Today's transport through the real binary: ZIP uploads, ZIP archives out,
// lower-case host names and the submission through a Binkley-style outbound,
// over two weekly runs with difference file and clean-up.
#include <cctype>
#include <sstream>

#include "e2e/intake_e2e_fixture.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {


class TransportRuns : public OutboundTree {
 protected:
  // Files of the tree the program made: every one but the control file.
  std::vector<std::string> made() const {
    std::vector<std::string> names = files();
    std::erase(names, "NL/NET.CTL");
    return names;
  }
  static bool lower_case(const std::string& s) {
    for (unsigned char c : s)
      if (std::isupper(c)) return false;
    return true;
  }
  std::vector<std::string> flow_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(read("NL/OUTBOUND/00010000.hlo"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(TransportRuns, TwoWeeksWithZipLowerCaseNamesAndAnOutbound) {
  // Week 1: hub 500 sends its segment as a ZIP archive under a Z name.
  write("NL/UP/HUB500.Z77", test::make_zip({{"HUB500.077", hub500_in()}}));
  auto result = run_net(kHub500Table, {}, outbound_transport());
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find(host_paths("Attempting to unpack archive \"C:\\NL\\UP\\HUB500.Z77\"\n", dir.path().string())), std::string::npos);
  EXPECT_NE(result.out.find("Creating archive \"" + dir.host("NL/OUT/nodelist.z77") + "\" containing \"" + dir.host("NL/OUT/nodelist.077") + "\""),
            std::string::npos)
      << result.out;
  EXPECT_EQ(read("NL/OUT/nodelist.077"), list_file(header_077("Host"), net100_body(hub500_list())));
  EXPECT_EQ(made(), (std::vector<std::string>{"NL/MASTER/hub500.077", "NL/MSG/2.msg", "NL/OUT/nodelist.077",
                                              "NL/OUT/nodelist.z77", "NL/OUTBOUND/00010000.hlo",
                                              "NL/nlbatch.bat"}));
  const auto week1 = test::read_zip(read("NL/OUT/nodelist.z77"));
  ASSERT_EQ(week1.size(), 1u);
  EXPECT_EQ(week1[0].name, "nodelist.077");
  EXPECT_EQ(week1[0].data, read("NL/OUT/nodelist.077"));
  EXPECT_EQ(flow_lines(), std::vector<std::string>{dir.host("NL/OUT/nodelist.z77")});
  // Printed lines name the files as they are on disk; the message subject
  // keeps the program's own form.
  EXPECT_NE(result.out.find("Sending \"" + dir.host("NL/OUT/nodelist.z77") + "\" to 1/0"), std::string::npos) << result.out;
  EXPECT_NE(read("NL/MSG/2.msg").find("HUB500.077 received"), std::string::npos);

  // Week 2: a changed segment, again as ZIP (now under an A name), a stray
  // ARC archive of an older issue that the clean-up removes as well. The
  // difference file is moved into its archive.
  write("NL/UP/hub500.a84", test::make_zip({{"hub500.084", hub500_in() + node_line_in(503)}}));
  write("NL/OUT/NODELIST.A70", "an old ARC archive\r\n");
  result = run({"NET.CTL"}, kIssue084Clock);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(made(), (std::vector<std::string>{"NL/MASTER/hub500.077", "NL/MASTER/hub500.084", "NL/MSG/2.msg",
                                              "NL/MSG/3.msg", "NL/OUT/nodediff.z84",
                                              "NL/OUT/nodelist.077", "NL/OUT/nodelist.084", "NL/OUT/nodelist.z84",
                                              "NL/OUTBOUND/00010000.hlo", "NL/nlbatch.bat"}));
  for (const std::string& name : made()) EXPECT_TRUE(lower_case(std::filesystem::path(name).filename().string())) << name;
  const auto list = test::read_zip(read("NL/OUT/nodelist.z84"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "nodelist.084");
  EXPECT_EQ(list[0].data, read("NL/OUT/nodelist.084"));
  const auto diff = test::read_zip(read("NL/OUT/nodediff.z84"));
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff[0].name, "nodediff.084");
  EXPECT_NE(diff[0].data.find(node_line(503)), std::string::npos);
  for (const char* archive : {"NL/OUT/nodelist.z84", "NL/OUT/nodediff.z84"}) {
    const auto tested = test::run_process("/usr/bin/unzip", {"-t", dir.host(archive)}, dir.host("NL"));
    EXPECT_EQ(tested.status, 0) << tested.out;
  }
  // The clean-up removed last week's archive and with it its line in the
  // flow file: the mailer is not sent looking for a file that is gone.
  EXPECT_EQ(flow_lines(), std::vector<std::string>{dir.host("NL/OUT/nodelist.z84")});
  EXPECT_EQ(read("NL/nlbatch.bat"), " C:\\NL\\OUT\\NODELIST C:\\NL\\OUT\\NODEDIFF 0 8 4 0 7 7\r\n");
}

// The week's run repeated: the unchanged check finds the lower-case issue and
// the flow file keeps one line for the archive.
TEST_F(TransportRuns, RepeatedRunFindsItsOwnLowerCaseFiles) {
  write("NL/UP/HUB500.Z77", test::make_zip({{"HUB500.077", hub500_in()}}));
  ASSERT_EQ(run_net(kHub500Table, {}, outbound_transport()).status, 0);
  const auto again = run({"NET.CTL"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(flow_lines(), std::vector<std::string>{dir.host("NL/OUT/nodelist.z77")});
  for (const std::string& name : made()) EXPECT_TRUE(lower_case(std::filesystem::path(name).filename().string())) << name;
}

}  // namespace
}  // namespace vx::e2e
