// The checker agrees with a run: each upload of the intake tests' kinds is
// taken in by a processing run of net 100 and, as the hub has it, given to
// vorlix --check with the run's control file (and, for a difference file,
// the issue it was made from). Both give the same verdict: 0 clean, 1
// entries refused, 2 rejected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"
#include "support/process.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {

// Issue 070 lists nodes 501 and 502, issue 077 lists 501 and 503, so one entry goes and one comes.
// The constants are built from one another at start-up, so each must stay below those it uses.
const std::string kAgreesBody070 = hub_line() + node_line(501) + node_line(502);
const std::string kAgreesIssue070 = hub_issue("March 10", "070", kAgreesBody070);
const std::string kAgreesBody077 = hub_line() + node_line(501) + node_line(503);
// The first line repeats the header of issue 070, the base. D1 and A1 then swap that header for
// the new one, C2 copies the hub line and node 501, D1 drops 502 and A1 adds the line for 503.
const std::string kAgreesDiff070 = hub_issue_header("March 10", "070", kAgreesBody070) + "D1\r\nA1\r\n" +
                                   hub_issue_header("March 17", "077", kAgreesBody077) + "C2\r\nD1\r\nA1\r\n" +
                                   node_line(503);
// The phone number has two parts where three are needed, which costs this entry but not the whole
// file: verdict 1.
const std::string kAgreesBadEntry = ",503,Bad_Phone,There,Op,1-234,2400\n";

std::string agrees_arc(const std::string& name, const std::string& data, unsigned long stated = 0) {
  // The explicit length 2 keeps the zero byte of the end-of-archive mark, which a plain C string
  // would lose.
  return arc_member(name, data, stated) + std::string("\x1A\0", 2);
}

// With a count of 65 the names run from HUB500.100 to HUB500.164. All fit hub 500, so only their
// number, one over the limit of 64, can reject the archive.
std::vector<test::ZipMember> agrees_many(int count) {
  std::vector<test::ZipMember> members;
  for (int i = 0; i < count; ++i) members.push_back({"HUB500." + std::to_string(100 + i), hub500_in()});
  return members;
}

struct AgreeCase {
  const char* name;
  std::string upload;  // its name in the upload directory
  std::string bytes;
  // When empty, no issue is placed in the master directory and the check gets no --base.
  std::string base;    // the master directory's issue 070, when there is one
  int verdict;         // what both say
};

std::vector<AgreeCase> agree_cases() {
  using test::make_zip;
  // Literals that hold a zero byte need their length given: BinaryJunk has 11 bytes, the zero
  // among them. ArcBomb states 200 MB for a member of five bytes, and ZipDamaged keeps 40 bytes,
  // so the directory at the archive's end is gone.
  return {
      {"Clean", "HUB500.077", hub500_in(), "", 0},
      {"RefusedEntry", "HUB500.077", hub500_in() + kAgreesBadEntry, "", 1},
      {"WrongHub", "HUB500.077", hub_line_in(501), "", 2},
      {"ZoneInside", "HUB500.TXT", hub500_in() + "Zone,2,Zone_2,There,Op,1-234-567-002,9600\n", "", 2},
      {"Empty", "HUB500.077", "", "", 2},
      {"CommentsOnly", "HUB500.077", ";A nothing this week\n\n;S really\n", "", 2},
      {"BinaryJunk", "HUB500.077", std::string("\x01\x02junk\xff\xfe\0zz", 11), "", 2},
      {"BlankInName", "HUB500.7 7", hub500_in(), "", 0},
      {"ShellSyntaxInName", "HUB500.$(touch PWNED)", hub_line_in(501), "", 2},
      {"NonAsciiName", "HUB500.\xC3\xA9", hub500_in() + kAgreesBadEntry, "", 1},
      {"LongFirstLine", "HUB500.077", std::string(2000, 'H') + "\n" + node_line_in(501), "", 2},
      {"ArcClean", "HUB500.A77", agrees_arc("HUB500.077", hub500_in()), "", 0},
      {"ArcRefusedEntry", "HUB500.A77", agrees_arc("HUB500.077", hub500_in() + kAgreesBadEntry), "", 1},
      {"ArcNoArchive", "HUB500.A77", "this is no archive\n", "", 2},
      {"ArcBomb", "HUB500.A77", agrees_arc("HUB500.077", "zeros", 200UL * 1024 * 1024), "", 2},
      {"ArcWrongMember", "HUB500.A77", agrees_arc("NODE77.TXT", node_line_in(77)), "", 2},
      {"ZipClean", "HUB500.ZIP", make_zip({{"HUB500.077", hub500_in()}}), "", 0},
      {"ZipRefusedEntry", "HUB500.ZIP", make_zip({{"HUB500.077", hub500_in() + kAgreesBadEntry}}), "", 1},
      {"ZipWrongMember", "HUB500.ZIP", make_zip({{"NODE77.TXT", node_line_in(77)}}), "", 2},
      {"ZipForgedBesideItsOwn", "HUB500.ZIP", make_zip({{"HUB500.077", hub500_in()}, {"HUB600.077", hub_line_in(600)}}),
       "", 2},
      {"ZipOverLimit", "HUB500.ZIP", make_zip(agrees_many(65)), "", 2},
      {"ZipDamaged", "HUB500.ZIP", make_zip({{"HUB500.077", hub500_in()}}).substr(0, 40), "", 2},
      {"DifferenceFits", "HUB500.D77", kAgreesDiff070, kAgreesIssue070, 0},
      {"DifferenceOtherBase", "HUB500.D77", kAgreesDiff070,
       hub_issue("March 10", "070", hub_line() + node_line(499)), 2},
  };
}

class CheckAgrees : public IntakeTree, public ::testing::WithParamInterface<AgreeCase> {};

TEST_P(CheckAgrees, WithTheRunThatReceivesTheUpload) {
  const AgreeCase& c = GetParam();
  dir.mkdir("SENT");
  dir.mkdir("TMP");
  write("SENT/" + c.upload, c.bytes);
  // The run gets a copy of its own, so whatever it does with its upload cannot change what the
  // check reads from SENT.
  write("NL/UP/" + c.upload, c.bytes);
  if (!c.base.empty()) {
    write("SENT/BASE", c.base);
    write("NL/MASTER/HUB500.070", c.base);
  }

  const auto run_result = run_net("HUB 500 HUB500\n");
  // Holding the run to the written verdict keeps two equal but wrong results from passing as
  // agreement.
  EXPECT_EQ(run_result.status, c.verdict) << run_result.out << run_result.err;

  std::vector<std::string> args = {"--check", "--config", "../NL/NET.CTL"};
  if (!c.base.empty()) args.insert(args.end(), {"--base", "BASE"});
  args.push_back(c.upload);
  const auto checked = test::run_process(test::vorlix_binary(), args, dir.host("SENT"),
                                         {{"VORLIX_NOW", kNow}, {"TZ", "UTC"}, {"TMPDIR", dir.host("TMP")}});
  EXPECT_EQ(checked.status, run_result.status) << checked.out << checked.err;
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(CheckAgrees, CheckAgrees, ::testing::ValuesIn(agree_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace vx::e2e
