// The issue hatched into file echoes through the real binary: the list and
// the difference archive queued for the file-echo hub in the outbound, each
// with its TIC, over two weekly runs, reruns and the clean-up.
#include <filesystem>
#include <map>
#include <sstream>

#include "e2e/intake_e2e_fixture.h"
#include "support/tic_check.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {


class HatchRuns : public OutboundTree {
 protected:
  static std::string hatching(const std::string& hub = "1:1/10", const std::string& flavour = "") {
    return "HATCH LIST NODELIST\nHATCH DIFF NODEDIFF\nHATCHTO " + hub + " Pw0rd" + flavour + "\n";
  }

  std::vector<std::string> lines_of(const std::string& relative) const {
    std::vector<std::string> lines;
    std::istringstream in(read(relative));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The TIC files of the outbound, by name.
  std::map<std::string, std::string> tics() const {
    std::map<std::string, std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "NL/OUTBOUND"))
      if (e.path().extension() == ".tic") found[e.path().filename().string()] = read("NL/OUTBOUND/" + e.path().filename().string());
    return found;
  }
  // The TIC that a "^" line of the hub's flow file names, after the line of
  // the file it goes with; checked strictly against that file.
  std::string tic_after(const std::vector<std::string>& flow, const std::string& file_rel, const std::string& hub) {
    const std::string file_host = dir.host(file_rel);
    for (std::size_t i = 0; i + 1 < flow.size(); ++i) {
      if (flow[i] != file_host) continue;
      const std::string& next = flow[i + 1];
      EXPECT_EQ(next.substr(0, 1), "^") << next;
      const std::string tic_host = next.substr(1);
      const std::string outbound = dir.host("NL/OUTBOUND") + "/";
      EXPECT_EQ(tic_host.substr(0, outbound.size()), outbound);
      const std::string name = tic_host.substr(outbound.size());
      EXPECT_EQ(name.size(), 12u) << name;  // eight characters and ".tic"
      EXPECT_EQ(name.substr(8), ".tic");
      const std::string text = read("NL/OUTBOUND/" + name);
      EXPECT_EQ(test::check_tic(text, hub, read(file_rel)), std::vector<std::string>{}) << text;
      return text;
    }
    ADD_FAILURE() << file_rel << " is not queued";
    return {};
  }
  static std::string expected_tic(const std::string& area, const std::string& file, const std::string& desc,
                                  const std::string& bytes, const std::string& hub, const char* now,
                                  const std::string& date_words) {
    return "Area " + area + "\r\nOrigin 1:100/0\r\nFrom 1:100/0\r\nTo " + hub + "\r\nFile " + file +
           "\r\nReplaces " + file.substr(0, file.size() - 2) + "??\r\nDesc " + desc + "\r\nSize " +
           std::to_string(bytes.size()) + "\r\nCrc " + test::zlib_crc32_hex(bytes) +
           "\r\nCreated Vorlix 1.00\r\nPath 1:100/0 " + now + " " + date_words + " UTC\r\nSeenby 1:100/0\r\nSeenby " +
           hub + "\r\nPw Pw0rd\r\n";
  }
};

const char* const kDesc077 = "Host Nodelist for Friday, March 17, 2000 -- Day number 077";
const char* const kDesc084 = "Host Nodelist for Friday, March 24, 2000 -- Day number 084";

TEST_F(HatchRuns, TwoWeeksHatchListAndDifferenceArchiveAndTheCleanUpDropsLastWeeks) {
  write("NL/UP/HUB500.Z77", test::make_zip({{"HUB500.077", hub500_in()}}));
  auto result = run_net(kHub500Table, {}, outbound_transport() + hatching());
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // The first issue has no difference file: the list's archive alone.
  auto flow = lines_of("NL/OUTBOUND/0001000a.flo");
  ASSERT_EQ(flow.size(), 2u);
  EXPECT_EQ(tic_after(flow, "NL/OUT/nodelist.z77", "1:1/10"),
            expected_tic("NODELIST", "nodelist.z77", kDesc077, read("NL/OUT/nodelist.z77"), "1:1/10", kNow,
                         "Wed Mar 15 12:00:00 2000"));
  EXPECT_EQ(tics().size(), 1u);
  // The submission is queued as before, in its own flow file.
  EXPECT_EQ(lines_of("NL/OUTBOUND/00010000.hlo"), std::vector<std::string>{dir.host("NL/OUT/nodelist.z77")});
  EXPECT_NE(result.out.find("\nHatching \"" + dir.host("NL/OUT/nodelist.z77") + "\" into NODELIST for 1:1/10\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.summary.find("\nHatched \"" + dir.host("NL/OUT/nodelist.z77") + "\" into NODELIST for 1:1/10\n"),
            std::string::npos)
      << result.summary;

  write("NL/UP/hub500.a84", test::make_zip({{"hub500.084", hub500_in() + node_line_in(503)}}));
  dir.mkdir("NL/REPORT");
  write("NL/NET.CTL", control(kHub500Table, outbound_transport() + hatching() + "REPORT REPORT\n"));
  result = run({"NET.CTL"}, kIssue084Clock);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // Last week's archive went with the clean-up, and with it its line and
  // its TIC; this week's list and difference archives are queued in order.
  flow = lines_of("NL/OUTBOUND/0001000a.flo");
  ASSERT_EQ(flow.size(), 4u);
  EXPECT_EQ(flow[0], dir.host("NL/OUT/nodelist.z84"));
  EXPECT_EQ(flow[2], dir.host("NL/OUT/nodediff.z84"));
  EXPECT_EQ(tic_after(flow, "NL/OUT/nodelist.z84", "1:1/10"),
            expected_tic("NODELIST", "nodelist.z84", kDesc084, read("NL/OUT/nodelist.z84"), "1:1/10", kIssue084Clock,
                         "Wed Mar 22 12:00:00 2000"));
  EXPECT_EQ(tic_after(flow, "NL/OUT/nodediff.z84", "1:1/10"),
            expected_tic("NODEDIFF", "nodediff.z84", std::string("Difference file to ") + kDesc084,
                         read("NL/OUT/nodediff.z84"), "1:1/10", kIssue084Clock, "Wed Mar 22 12:00:00 2000"));
  EXPECT_EQ(tics().size(), 2u);
  for (const auto& [name, text] : tics()) EXPECT_EQ(text.find("z77"), std::string::npos) << name;
  EXPECT_EQ(lines_of("NL/OUTBOUND/00010000.hlo"), std::vector<std::string>{dir.host("NL/OUT/nodelist.z84")});
  // The summary and the report page say what went into which area, to whom.
  for (const char* line : {"\nHatched \"NL/OUT/nodelist.z84\" into NODELIST for 1:1/10\n",
                           "\nHatched \"NL/OUT/nodediff.z84\" into NODEDIFF for 1:1/10\n"}) {
    std::string expected = line;
    expected.replace(expected.find("NL/"), 3, dir.host("NL") + "/");
    EXPECT_NE(result.summary.find(expected), std::string::npos) << result.summary;
  }
  const std::string page = read("NL/REPORT/nodelist-084.html");
  EXPECT_NE(page.find("<table id=\"hatched-table\">"), std::string::npos) << page;
  EXPECT_NE(page.find("<tr><th scope=\"row\">nodelist.z84</th><td>NODELIST</td><td>1:1/10</td></tr>\n"
                      "<tr><th scope=\"row\">nodediff.z84</th><td>NODEDIFF</td><td>1:1/10</td></tr>\n"),
            std::string::npos)
      << page;
}

// A rerun of the same issue queues nothing twice; a rerun that changed the
// list writes the TIC over with the new file's size and CRC.
TEST_F(HatchRuns, RerunsQueueNothingTwice) {
  write("NL/UP/HUB500.Z77", test::make_zip({{"HUB500.077", hub500_in()}}));
  ASSERT_EQ(run_net(kHub500Table, {}, outbound_transport() + hatching()).status, 0);
  const std::string flow = read("NL/OUTBOUND/0001000a.flo");
  const auto first_tics = tics();

  auto again = run({"NET.CTL"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(read("NL/OUTBOUND/0001000a.flo"), flow);
  // The same TIC, written over, but for the archive's CRC: its members keep
  // the time they were written, which the rerun need not share. The CRC is
  // that of the archive queued beside it.
  const auto without_crc = [](std::map<std::string, std::string> found) {
    for (auto& [name, text] : found) {
      const std::size_t at = text.find("\r\nCrc ");
      if (at != std::string::npos) text.erase(at + 2, text.find("\r\n", at + 2) - at);
    }
    return found;
  };
  EXPECT_EQ(without_crc(tics()), without_crc(first_tics));
  tic_after(lines_of("NL/OUTBOUND/0001000a.flo"), "NL/OUT/nodelist.z77", "1:1/10");

  write("NL/UP/HUB500.Z77", test::make_zip({{"HUB500.077", hub500_in() + node_line_in(503)}}));
  again = run({"NET.CTL"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(read("NL/OUTBOUND/0001000a.flo"), flow);
  ASSERT_EQ(tics().size(), 1u);
  EXPECT_EQ(tics().begin()->first, first_tics.begin()->first);
  EXPECT_NE(tics().begin()->second, first_tics.begin()->second);
  tic_after(lines_of("NL/OUTBOUND/0001000a.flo"), "NL/OUT/nodelist.z77", "1:1/10");
}

// The hub is the next coordinator's node: one busy flag, one flow file, the
// file once in it, followed by its TIC.
TEST_F(HatchRuns, HubThatIsTheNextCoordinatorSharesItsFlowFile) {
  write("NL/UP/HUB500.Z77", test::make_zip({{"HUB500.077", hub500_in()}}));
  const auto result = run_net(kHub500Table, {}, outbound_transport() + hatching("1:1/0", " HOLD"));
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const auto flow = lines_of("NL/OUTBOUND/00010000.hlo");
  ASSERT_EQ(flow.size(), 2u);
  tic_after(flow, "NL/OUT/nodelist.z77", "1:1/0");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NL/OUTBOUND/00010000.bsy"));
}

// A control file without the statements gives the same files as before;
// with them, the same files and the hub's flow file and TIC besides.
TEST_F(HatchRuns, WithoutTheStatementsTheResultFilesAreTheSame) {
  const auto week = [&](const std::string& extra) {
    std::filesystem::remove_all(dir.path() / "NL");
    for (const char* d : {"NL/MASTER", "NL/OUT", "NL/UP", "NL/MAIL", "NL/UPD", "NL/BAD", "NL/MSG", "NL/OUTBOUND"})
      dir.mkdir(d);
    write("NL/MASTER/hub500.070", hub500_in());
    write("NL/OUT/nodelist.070", list_file(header_077("Host"), net100_body(hub500_list())));
    write("NL/UP/HUB500.Z77", test::make_zip({{"HUB500.077", hub500_in() + node_line_in(503)}}));
    EXPECT_EQ(run_net(kHub500Table, {}, outbound_transport() + extra).status, 0);
    std::map<std::string, std::string> made;
    for (const std::string& name : files()) {
      if (name == "NL/NET.CTL") continue;
      made[name] = read(name);
      // An archive holds its members' times of writing, which two runs
      // need not share: archives are compared by their members.
      if (name.starts_with("NL/OUT/") && name.ends_with(".z77")) {
        std::string members;
        for (const test::ZipMember& m : test::read_zip(made[name])) members += m.name + '\0' + m.data + '\0';
        made[name] = members;
      }
    }
    return made;
  };
  const auto before = week("");
  auto after = week(hatching());
  EXPECT_EQ(after.erase("NL/OUTBOUND/0001000a.flo"), 1u);
  std::erase_if(after, [](const auto& file) { return file.first.ends_with(".tic"); });
  EXPECT_EQ(after, before);
  EXPECT_TRUE(before.contains("NL/OUT/nodediff.z77"));
}


// The hatching run killed at each of its renames (where a file comes into
// place: an archive, a TIC, a flow file, the list itself), then run again
// the same day: the rerun mends what the kill left. The list's archive is
// queued once, followed by its TIC, which is the archive's; no busy flag
// and no half-written file is left.
TEST_F(HatchRuns, ARunKilledAtAnyRenameIsMendedByTheRerun) {
  const char* const strace = "/usr/bin/strace";
  if (!std::filesystem::exists(strace)) GTEST_SKIP() << "strace is not installed";
  const std::string upload = test::make_zip({{"HUB500.077", hub500_in()}});
  const std::vector<std::string> renames = {"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2"};
  int killed_runs = 0;
  for (int nth = 1; nth < 100; ++nth) {
    for (const char* d : {"NL/OUT", "NL/OUTBOUND", "NL/MASTER", "NL/UP", "NL/MSG", "NL/BAD"}) {
      std::filesystem::remove_all(dir.path() / d);
      dir.mkdir(d);
    }
    write("NL/UP/HUB500.Z77", upload);
    write("NL/NET.CTL", control(kHub500Table, outbound_transport() + hatching()));
    std::vector<std::string> args = renames;
    args.push_back("-e");
    args.push_back("inject=rename,renameat,renameat2:signal=KILL:when=" + std::to_string(nth));
    args.push_back(test::vorlix_binary());
    args.push_back("NET.CTL");
    const auto killed = test::run_process(strace, args, dir.host("NL"),
                                          {{"VORLIX_DRIVE_C", dir.path().string()},
                                           {"VORLIX_NOW", kNow},
                                           {"TZ", "UTC"},
                                           // the leak check of a sanitized build cannot work under a tracer
                                           {"ASAN_OPTIONS", "detect_leaks=0"}});
    // strace ends with 128 + the signal that killed the run; a run that
    // made fewer renames than nth ends as it does.
    if (killed.status != 128 + 9) {
      EXPECT_EQ(killed.status, 0) << killed.out << killed.err;
      break;
    }
    ++killed_runs;
    SCOPED_TRACE("killed at rename " + std::to_string(nth));

    const auto rerun = run({"NET.CTL"});
    ASSERT_EQ(rerun.status, 0) << rerun.out << rerun.err;
    const auto flow = lines_of("NL/OUTBOUND/0001000a.flo");
    ASSERT_EQ(flow.size(), 2u) << read("NL/OUTBOUND/0001000a.flo");
    tic_after(flow, "NL/OUT/nodelist.z77", "1:1/10");
    EXPECT_EQ(tics().size(), 1u);
    EXPECT_EQ(lines_of("NL/OUTBOUND/00010000.hlo"), std::vector<std::string>{dir.host("NL/OUT/nodelist.z77")});
    for (const char* d : {"NL/OUT", "NL/OUTBOUND", "NL/MASTER"}) {
      for (const auto& e : std::filesystem::directory_iterator(dir.path() / d)) {
        const std::string name = e.path().filename().string();
        EXPECT_NE(name.front(), '~') << d << "/" << name;
        EXPECT_NE(name.front(), '.') << d << "/" << name;
        EXPECT_NE(e.path().extension(), ".bsy") << d << "/" << name;
      }
    }
    EXPECT_EQ(read("NL/MASTER/hub500.077"), hub500_in());
  }
  EXPECT_GE(killed_runs, 4);
}

}  // namespace
}  // namespace vx::e2e
