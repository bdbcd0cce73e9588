// The summary at the end of a run, for each outcome of a line of the
// submission table: received as a plain file, from a ZIP or ARC archive or
// a difference file; from the update or the master copy; with entries
// refused; rejected; an upload that cannot be used; nothing found.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {


// Hub 500 as published in issue 070, and the difference file from it to
// this week's segment (node 502 goes, 503 comes).
const std::string kSummaryBody070 = hub_line() + node_line(501) + node_line(502);
// Strings at namespace scope are initialised from top to bottom, so both bodies must stay above
// the issue and the difference built from them.
const std::string kSummaryBody077 = hub_line() + node_line(501) + node_line(503);
const std::string kSummaryIssue070 = hub_issue("March 10", "070", kSummaryBody070);
// Traced against the four lines of issue 070: the first line names the issue the difference
// applies to, D1 drops the old header, A1 adds the new one, C2 keeps the hub and node 501, D1
// drops node 502 and A1 adds node 503. D1, C2 and D1 together use up all four old lines, so a
// change to either body means new counts here.
const std::string kSummaryDiff070 = hub_issue_header("March 10", "070", kSummaryBody070) + "D1\r\nA1\r\n" +
                                    hub_issue_header("March 17", "077", kSummaryBody077) + "C2\r\nD1\r\nA1\r\n" +
                                    node_line(503);
// The phone number has two parts where at least three are needed, so this entry is refused while
// the rest of the file it is appended to still counts.
const std::string kSummaryBadPhone = ",503,Node_503,There,Op,555-0503,2400\n";

// The line of hub 500 in the summary block.
std::string hub_summary_line(const std::string& summary) {
  // Kind and number together fill 13 columns, the kind at the left and the number at the right:
  // "Hub", seven spaces, "500". The spacing must match exactly or the line is not found.
  const std::string head = "Hub       500 -- ";
  const std::size_t at = summary.find(head);
  // Returning the whole summary makes the failed comparison in the caller print what the run did
  // report.
  if (at == std::string::npos) return "(no line) " + summary;
  return summary.substr(at + head.size(), summary.find('\n', at) - at - head.size());
}

// The setup lambdas reach the tree through a SummaryLines reference, and from the test's derived
// class C++ allows just public members on such a reference, hence these forwarding methods.
class SummaryLines : public IntakeTree {
 public:
  void put(const std::string& relative, const std::string& bytes) const { write(relative, bytes); }
  void packed(const std::string& archive, const std::string& relative) { pack(archive, relative); }
};

TEST_F(SummaryLines, OneLineForEachOutcomeOfATableLine) {
  struct Case {
    const char* name;
    std::function<void(SummaryLines&)> setup;
    std::vector<std::string> switches;
    std::string line;  // what follows "Hub       500 -- "; ending in "..." a leading part
  };
  // The same master copy appears with and without /T: a normal run falls back to it and names it,
  // a checking run reports "nothing received".
  const std::vector<Case> cases = {
      {"plain upload", [](SummaryLines& t) { t.put("NL/UP/HUB500.TXT", hub500_in()); }, {},
       "received HUB500.TXT (plain file, uploads)"},
      {"mail file", [](SummaryLines& t) { t.put("NL/MAIL/HUB500.TXT", hub500_in()); }, {},
       "received HUB500.TXT (plain file, mail files)"},
      {"ZIP archive",
       [](SummaryLines& t) { t.put("NL/UP/HUB500.Z77", test::make_zip({{"HUB500.077", hub500_in()}})); }, {},
       "received HUB500.077 (ZIP archive HUB500.Z77, uploads)"},
      {"ARC archive",
       [](SummaryLines& t) {
         // put takes paths from the root of the tree, with NL/, while packed is given them without
         // that prefix. The plain file has to be written first, as it is what gets packed.
         t.put("NL/UP/HUB500.077", hub500_in());
         t.packed("UP/HUB500.A77", "UP/HUB500.077");
       },
       {}, "received HUB500.077 (ARC archive HUB500.A77, uploads)"},
      {"difference file",
       [](SummaryLines& t) {
         // The difference needs its base issue in MASTER. A later case uploads the same D77
         // without it and expects "not applied".
         t.put("NL/MASTER/HUB500.070", kSummaryIssue070);
         t.put("NL/UP/HUB500.D77", kSummaryDiff070);
       },
       {}, "received HUB500.077 (difference file HUB500.D77 on issue 070, uploads)"},
      {"update copy", [](SummaryLines& t) { t.put("NL/UPD/HUB500.077", hub500_in()); }, {},
       "received HUB500.077 (checked earlier, update directory)"},
      {"master copy", [](SummaryLines& t) { t.put("NL/MASTER/HUB500.070", kSummaryIssue070); }, {},
       "master copy HUB500.070 of last week"},
      {"entries refused", [](SummaryLines& t) { t.put("NL/UP/HUB500.TXT", hub500_in() + kSummaryBadPhone); }, {},
       "received HUB500.TXT (plain file, uploads); 1 entry refused"},
      {"rejected",
       [](SummaryLines& t) {
         // A rejected upload does not end the search, so the line joins two parts with "; ": the
         // reason, then the master copy used instead.
         t.put("NL/UP/HUB500.TXT", hub_line_in(600) + node_line_in(601));
         t.put("NL/MASTER/HUB500.070", kSummaryIssue070);
       },
       {},
       "HUB500.TXT (plain file, uploads) rejected: Expected \"Hub 500\", got \"Hub 600\"; "
       "master copy HUB500.070 of last week"},
      {"ZIP archive not unpacked", [](SummaryLines& t) { t.put("NL/UP/HUB500.Z77", "PK\x03\x04 cut short"); }, {},
       "HUB500.Z77 (uploads) not unpacked: ..."},
      {"difference file not applied", [](SummaryLines& t) { t.put("NL/UP/HUB500.D77", kSummaryDiff070); }, {},
       "difference file HUB500.D77 (uploads) not applied: No kept issue to apply it to (looked for HUB500.077, "
       "HUB500.070, HUB500.063); no other file found"},
      {"not found", [](SummaryLines&) {}, {}, "no file found"},
      {"nothing received in a checking run", [](SummaryLines& t) { t.put("NL/MASTER/HUB500.070", kSummaryIssue070); },
       {"/T"}, "nothing received"},
  };
  const bool have_arc = std::filesystem::exists(host_program("arc"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Passing over this one case keeps the others running without arc, where GTEST_SKIP would end
    // the whole test. The text must equal the case's name in the table.
    if (std::string(c.name) == "ARC archive" && !have_arc) continue;
    // The cases share one tree, so a file left by the case before, such as a master copy, could
    // change the source the next line names.
    for (const char* d : {"NL/UP", "NL/MAIL", "NL/UPD", "NL/MASTER", "NL/BAD", "NL/MSG", "NL/OUT"}) {
      std::filesystem::remove_all(dir.path() / d);
      dir.mkdir(d);
    }
    c.setup(*this);
    const auto r = run_net(kHub500Table, c.switches);
    // The cases end with different statuses, so the test accepts any below 10 and leaves the
    // outcome to the summary line.
    ASSERT_LT(r.status, 10) << r.out << r.err;
    const std::string line = hub_summary_line(r.summary);
    // A trailing "..." marks an expectation whose middle, the reason for the failed unpacking, is
    // left open: the lead and the ending are compared separately.
    if (c.line.size() > 3 && c.line.substr(c.line.size() - 3) == "...") {
      const std::string lead = c.line.substr(0, c.line.size() - 3);
      EXPECT_EQ(line.substr(0, lead.size()), lead) << r.summary;
      // 21 is the length of "; no other file found" and must change with that text.
      EXPECT_EQ(line.substr(line.size() - 21), "; no other file found") << r.summary;
    } else {
      EXPECT_EQ(line, c.line) << r.summary;
    }
  }
}

// Files named in lower case on disk, as Unix submitters name them: the
// summary names them as the console does, as they are on disk.
TEST_F(SummaryLines, FilesAreNamedAsOnDisk) {
  struct Case {
    const char* name;
    std::function<void(SummaryLines&)> setup;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"plain upload", [](SummaryLines& t) { t.put("NL/UP/hub500.txt", hub500_in()); },
       "received hub500.txt (plain file, uploads)"},
      {"ZIP archive",
       [](SummaryLines& t) { t.put("NL/UP/hub500.z77", test::make_zip({{"hub500.077", hub500_in()}})); },
       "received hub500.077 (ZIP archive hub500.z77, uploads)"},
      {"difference file",
       [](SummaryLines& t) {
         t.put("NL/MASTER/HUB500.070", kSummaryIssue070);
         // The upload keeps its lower case in the expected line, but the rebuilt segment, which
         // was never uploaded under a name of its own, appears as HUB500.077 in capitals.
         t.put("NL/UP/hub500.d77", kSummaryDiff070);
       },
       "received HUB500.077 (difference file hub500.d77 on issue 070, uploads)"},
      {"rejected", [](SummaryLines& t) { t.put("NL/UP/hub500.txt", hub_line_in(600) + node_line_in(601)); },
       "hub500.txt (plain file, uploads) rejected: Expected \"Hub 500\", got \"Hub 600\"; no other file found"},
      {"ZIP archive not unpacked", [](SummaryLines& t) { t.put("NL/UP/hub500.z77", "PK\x03\x04 cut short"); },
       "hub500.z77 (uploads) not unpacked: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* d : {"NL/UP", "NL/MAIL", "NL/UPD", "NL/MASTER", "NL/BAD", "NL/MSG", "NL/OUT"}) {
      std::filesystem::remove_all(dir.path() / d);
      dir.mkdir(d);
    }
    c.setup(*this);
    const auto r = run_net(kHub500Table);
    ASSERT_LT(r.status, 10) << r.out << r.err;
    const std::string line = hub_summary_line(r.summary);
    // Expected lines are compared as leading parts here, so the unpacking case can stop at its
    // colon. A line that is too short simply compares unequal.
    EXPECT_EQ(line.substr(0, c.line.size()), c.line) << r.summary;
  }
}

// The block as a whole: the line of each table line, then the totals.
TEST_F(SummaryLines, TotalsFollowTheTableLines) {
  write("NL/UP/HUB500.TXT", hub500_in() + kSummaryBadPhone);
  // The added NODE 77 row has no upload, which shows that a table line without a file still gets
  // its place in the block.
  const auto r = run_net(kHub500Table + "NODE 77 NODE77\n");
  ASSERT_EQ(r.status, 1) << r.out << r.err;
  // The refused node 503 is left out of the four entries and counted on its own line: the checking
  // run below, without it, also arrives at four.
  EXPECT_EQ(r.summary,
            "Summary of the run:\n"
            "Hub       500 -- received HUB500.TXT (plain file, uploads); 1 entry refused\n"
            "Node       77 -- no file found\n"
            "Entries in the list: 4 -- Host 1, Hub 1, Node 2\n"
            "Entries refused: 1\n"
            "Messages written: 1\n");
  // Just before the CRC line, in the run's output as printed.
  EXPECT_NE(r.out.find("No file found for Node 77 file NODE77\n\nCRC = "), std::string::npos) << r.out;

  // A checking run counts what it accepted.
  write("NL/UP/HUB500.TXT", hub500_in());
  // The directories are not emptied after the first run, yet one message is expected again, so the
  // total covers this run alone. The label also changes, from "Entries in the list" to "Entries
  // accepted".
  const auto check = run_net(kHub500Table, {"/T"});
  EXPECT_EQ(check.summary,
            "Summary of the run:\n"
            "Hub       500 -- received HUB500.TXT (plain file, uploads)\n"
            "Entries accepted: 4 -- Host 1, Hub 1, Node 2\n"
            "Entries refused: 0\n"
            "Messages written: 1\n");
}

}  // namespace
}  // namespace vx::e2e
