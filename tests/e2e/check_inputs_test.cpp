// vorlix --check on what a hub uploads: the region coordinator's own rules
// from its control file (--config) with --set over them, ZIP and ARC
// archives, a difference file with the issue it applies to (--base),
// standard input, and files a run would never take (a device, a file that
// never ends). The scratch directory is gone after every check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {

using test::ProcessResult;

// Region 9's control file as its coordinator publishes it: the directories
// of the coordinator's machine, which the hub does not have, and the list
// policies the region runs.
const std::string kCheckRegionCtl =
    "; Region 9\n"
    "MAKE REGION 9\n"
    "NETADDRESS 1:9/0\n"
    "PUBLISH FRIDAY\n"
    "MASTER MASTER\n"
    "UPLOADS UP\n"
    "BADFILES BAD\n"
    "OUTPATH OUT\n"
    "MESSAGES MSG\n"
    "NOTIFY RECEIPT\n"
    "MINPHONE 2\n"
    "UNPUBLISHED ANY\n"
    "FLAGS CHECK\n"
    "BAUDRATE 300,1200,2400,9600,19200,33600\n"
    "PRIVATE NONE\n"
    "DATA\n"
    "Region,9,Region_9,Somewhere,Reg_Op,1-9-999,33600,CM\n"
    "FILES\n"
    "NETWORK 931 net931\n"
    "NETWORK 932 NET932.TXT\n";

// Net 931's segment: sound by the region's rules but for its private node
// (line 5); by the defaults its first line already fails (baud rate 33600).
const std::string kCheckNet931Clean =
    ";S Net 931, this week\n"
    "Host,931,Net_931,Capital,Net_Op,1-931-555,33600,CM,IBN\n"
    ",1,Internet_Only,Capital,Op_One,-Unpublished-,33600,IBN\n"
    ",2,Two_Parts,Capital,Op_Two,931-5552,9600\n";
const std::string kCheckNet931 = kCheckNet931Clean + "Pvt,3,Hidden,Capital,Op_Three,-Unpublished-,9600\n";
const std::string kCheckPrivateFault = ":5: Private nodes not allowed in this network";

class CheckInputs : public ::testing::Test {
 protected:
  CheckInputs() {
    dir.mkdir("hub");
    dir.mkdir("tmp");
    write("R9.CTL", kCheckRegionCtl);
  }
  ~CheckInputs() override {
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "tmp")) << "the scratch directory was left behind";
  }

  ProcessResult check(std::vector<std::string> args, const std::string& stdin_path = "", const char* now = kNow) {
    args.insert(args.begin(), "--check");
    return test::run_process(test::vorlix_binary(), args, dir.host("hub"),
                             {{"TZ", "UTC"}, {"VORLIX_NOW", now}, {"TMPDIR", dir.host("tmp")}}, stdin_path);
  }
  void write(const std::string& name, const std::string& bytes) const { dir.write("hub/" + name, bytes); }

  test::TempDir dir;
};

bool check_inputs_has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// --- The coordinator's rules -----------------------------------------------

TEST_F(CheckInputs, ConfigGivesThePoliciesAndTheKindOfFilesNamedInTheTable) {
  write("net931.txt", kCheckNet931);
  // By the defaults the first line is wrong and the file would be rejected.
  auto r = check({"net931.txt"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;

  r = check({"--config", "R9.CTL", "net931.txt"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "net931.txt" + kCheckPrivateFault + "\n    Pvt,3,Hidden,Capital,Op_Three,-Unpublished-,9600\n");
  EXPECT_EQ(r.err, "");

  // NET932.TXT is expected to hold net 932: the first entry is reported as
  // what it is.
  write("NET932.TXT", kCheckNet931Clean);
  r = check({"--config=R9.CTL", "--format", "gcc", "NET932.TXT"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.out, "NET932.TXT:2:6: error: Expected \"Host 932\", got \"Host 931\"\n"
                   "NET932.TXT:1:1: error: the whole file would be rejected -- Expected \"Host 932\", got \"Host 931\"\n");

  // A network's file that begins with a hub.
  write("net931.new", "Hub,931,Hub_931,Capital,Hub_Op,1-931-555,9600\n");
  r = check({"--config", "R9.CTL", "--format", "gcc", "net931.new"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_TRUE(check_inputs_has(r.out, "net931.new:1:1: error: Expected \"Host 931\", got \"Hub 931\"\n")) << r.out;

  // Named in no table line: the region's policies still apply, the first
  // statement gives the kind, and the hub is warned that a run would not
  // look for the file.
  write("hub931.txt", kCheckNet931);
  r = check({"--config", "R9.CTL", "hub931.txt"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(check_inputs_has(r.out, "hub931.txt: warning -- No line of the FILES table")) << r.out;
  EXPECT_TRUE(check_inputs_has(r.out, "hub931.txt" + kCheckPrivateFault)) << r.out;
}

TEST_F(CheckInputs, SetStatementsApplyAfterTheControlFile) {
  write("net931.txt", kCheckNet931);
  // Given before --config on the command line, --set still comes after it.
  auto r = check({"--set", "MINPHONE 3", "--config", "R9.CTL", "--format", "gcc", "net931.txt"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "net931.txt:4:29: error: Phone number \"931-5552\" has fewer than 3 parts\n"
                   "net931.txt:5:1: error: Private nodes not allowed in this network\n");
  r = check({"--config", "R9.CTL", "--set", "PRIVATE OK", "net931.txt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(CheckInputs, ConfigFaultsArePlacedAndEndTheCheck) {
  write("net931.txt", kCheckNet931);
  write("BAD.CTL", "MAKE REGION 9\nMASTER nowhere\nMINPHONE 12\nFILES\nNETWORK 931 net931\nHUB 5\n");
  const auto r = check({"--config", "BAD.CTL", "net931.txt"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(check_inputs_has(r.err, "BAD.CTL:3: MINPHONE argument \"12\" not in range 1 to 9\n")) << r.err;
  EXPECT_TRUE(check_inputs_has(r.err, "BAD.CTL:6: HUB 5\n -- Too few parameters\n")) << r.err;
  EXPECT_FALSE(check_inputs_has(r.err, "nowhere")) << r.err;  // not a list policy: passed over
}

// --- Archives ------------------------------------------------------------------

std::string check_inputs_arc(const std::string& name, const std::string& data, unsigned long stated = 0) {
  return arc_member(name, data, stated) + std::string("\x1A\0", 2);
}

std::vector<test::ZipMember> check_inputs_many_members(int count) {
  std::vector<test::ZipMember> members;
  for (int i = 0; i < count; ++i) members.push_back({"net931." + std::to_string(100 + i), kCheckNet931Clean});
  return members;
}

struct CheckArchiveCase {
  const char* name;
  std::string file;
  std::string bytes;
  int status;
  std::vector<std::string> out;  // parts of standard output
};

std::vector<CheckArchiveCase> check_inputs_archive_cases() {
  using test::make_zip;
  return {
      {"ZipGood", "net931.zip", make_zip({{"NET931.TXT", kCheckNet931Clean}}), 0, {}},
      {"ZipWithFault", "net931.zip", make_zip({{"NET931.TXT", kCheckNet931}}), 1,
       {"net931.zip(NET931.TXT)" + kCheckPrivateFault}},
      {"ZipWithWrongMember", "net931.zip",
       make_zip({{"NET931.TXT", kCheckNet931Clean}, {"NODE77.TXT", kCheckNet931}}), 2,
       {"net931.zip: the whole file would be rejected -- ",
        "It holds \"NODE77.TXT\"; only files net931.* may be in it."}},
      {"ZipWithOnlyAWrongMember", "net931.zip", make_zip({{"NODE77.TXT", kCheckNet931Clean}}), 2,
       {"net931.zip: the whole file would be rejected -- "}},
      {"ZipOverTheMemberLimit", "net931.zip", make_zip(check_inputs_many_members(65)), 2,
       {"net931.zip: the whole file would be rejected -- ", "more than 64 files"}},
      {"ArcGood", "NET931.A23", check_inputs_arc("NET931.123", kCheckNet931Clean), 0, {}},
      {"ArcWithFault", "NET931.A23", check_inputs_arc("NET931.123", kCheckNet931), 1,
       {"NET931.A23(NET931.123)" + kCheckPrivateFault}},
      {"ArcWithAWrongMember", "NET931.A23", check_inputs_arc("NODE77.TXT", kCheckNet931Clean), 2,
       {"NET931.A23: the whole file would be rejected -- Unable to unpack archive \"NET931.A23\".",
        "It holds \"NODE77.TXT\"; only files net931.* may be in it."}},
      {"ArcOverTheSizeLimit", "NET931.A23", check_inputs_arc("NET931.123", "zeros", 200UL * 1024 * 1024), 2,
       {"NET931.A23: the whole file would be rejected -- Unable to unpack archive \"NET931.A23\".",
        "more than 64 MB"}},
      {"NoArchiveAtAll", "NET931.A23", "this is no archive\n", 2,
       {"NET931.A23: the whole file would be rejected -- Unable to unpack archive \"NET931.A23\"."}},
  };
}

class CheckArchive : public CheckInputs, public ::testing::WithParamInterface<CheckArchiveCase> {};

TEST_P(CheckArchive, IsUnpackedAsARunWouldAndCheckedMemberByMember) {
  const CheckArchiveCase& c = GetParam();
  write(c.file, c.bytes);
  const auto r = check({"--config", "R9.CTL", c.file});
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  if (c.out.empty()) {
    EXPECT_EQ(r.out, "");
  }
  for (const std::string& part : c.out) EXPECT_TRUE(check_inputs_has(r.out, part)) << r.out;
  // The archive is still there as it was, and nothing else came.
  EXPECT_EQ(dir.read("hub/" + c.file), c.bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "hub"), {}), 2);
}

INSTANTIATE_TEST_SUITE_P(CheckInputs, CheckArchive, ::testing::ValuesIn(check_inputs_archive_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// --- Difference files -------------------------------------------------------

// Hub 500's issue 070 (nodes 501, 502) and this week's 077 (501, 503).
const std::string kCheckBody070 = hub_line() + node_line(501) + node_line(502);
const std::string kCheckIssue070 = hub_issue("March 10", "070", kCheckBody070);

// The difference file from issue 070 to a new issue with body.
std::string check_inputs_diff(const std::string& body, const std::string& added) {
  return hub_issue_header("March 10", "070", kCheckBody070) + "D1\r\nA1\r\n" +
         hub_issue_header("March 17", "077", body) + "C2\r\nD1\r\nA1\r\n" + added;
}

TEST_F(CheckInputs, DifferenceFileIsAppliedToTheGivenBaseAndTheResultChecked) {
  write("HUB500.070", kCheckIssue070);
  write("HUB500.D77", check_inputs_diff(hub_line() + node_line(501) + node_line(503), node_line(503)));
  auto r = check({"--base", "HUB500.070", "--format", "json", "HUB500.D77"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(check_inputs_has(r.out, "\"file\": \"HUB500.D77(HUB500.077)\"")) << r.out;

  // The rebuilt issue holds a faulty entry: it is reported on its line.
  const std::string bad = ",503,Node_503,There,Op,1-234,2400,\r\n";
  write("HUB500.D77", check_inputs_diff(hub_line() + node_line(501) + bad, bad));
  r = check({"--base=HUB500.070", "--format=gcc", "HUB500.D77"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "HUB500.D77(HUB500.077):4:24: error: Phone number \"1-234\" has fewer than 3 parts\n");

  // Against another issue, or without one, it cannot be applied: a run
  // would set it aside.
  write("HUB500.063", hub_issue("March 3", "063", hub_line() + node_line(499)));
  r = check({"--base", "HUB500.063", "HUB500.D77"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_TRUE(check_inputs_has(r.out, "HUB500.D77: the whole file would be rejected -- Unable to apply difference file"))
      << r.out;
  EXPECT_EQ(check({"HUB500.D77"}).status, 2);
  EXPECT_EQ(dir.read("hub/HUB500.070"), kCheckIssue070);
}

// A base that cannot be read whole is no base: the check says so and ends
// 254, rather than taking what it read for last week's issue. Reading the
// checker's own memory file from its start fails with an input/output error.
TEST_F(CheckInputs, BaseThatCannotBeReadWholeEndsTheCheck) {
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc";
  write("HUB500.D77", check_inputs_diff(hub_line() + node_line(501) + node_line(503), node_line(503)));
  const auto r = check({"--base", "/proc/self/mem", "HUB500.D77"});
  EXPECT_EQ(r.status, 254) << r.out << r.err;
  EXPECT_NE(r.err.find("/proc/self/mem: cannot be read -- Input/output error\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// Checked on another day than the week of its issue, the rebuilt issue is
// named by the day number its difference file gives it, not by this week's.
TEST_F(CheckInputs, RebuiltIssueTakesTheDayNumberOfItsDifferenceFile) {
  write("HUB500.070", kCheckIssue070);
  const std::string bad = ",503,Node_503,There,Op,1-234,2400,\r\n";
  write("HUB500.D77", check_inputs_diff(hub_line() + node_line(501) + bad, bad));
  for (const char* now : {kNow, "953553600" /* Monday 20 March 2000 */}) {
    SCOPED_TRACE(now);
    const auto r = check({"--base", "HUB500.070", "--format", "gcc", "HUB500.D77"}, "", now);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.out, "HUB500.D77(HUB500.077):4:24: error: Phone number \"1-234\" has fewer than 3 parts\n");
  }
}

// A ZIP upload on standard input without --name is taken as STDIN's, whose
// files it does not hold: the refusal says what is missing.
TEST_F(CheckInputs, UnnamedArchiveOnStandardInputPointsAtName) {
  write("HUB500.ZIP", test::make_zip({{"HUB500.077", hub_line() + node_line(501)}}));
  auto r = check({"-"}, dir.host("hub/HUB500.ZIP"));
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.out, "-: the whole file would be rejected -- Unable to unpack archive \"STDIN\".  It holds \"HUB500.077\"; "
                   "only files STDIN.* may be in it.  Give the upload's file name with --name.\n");
  r = check({"--name", "HUB500.ZIP", "-"}, dir.host("hub/HUB500.ZIP"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// A difference file that rebuilds no verified issue is rejected with the
// reason a run gives, in each form of the report.
struct CheckDiffFaultCase {
  const char* name;
  std::string diff;
  std::string reason;
};

class CheckDiffFault : public CheckInputs, public ::testing::WithParamInterface<CheckDiffFaultCase> {};

TEST_P(CheckDiffFault, NamesItsReasonInEveryForm) {
  const CheckDiffFaultCase& c = GetParam();
  write("HUB500.070", kCheckIssue070);
  write("HUB500.D77", c.diff);
  const std::string verdict = "the whole file would be rejected -- Unable to apply difference file \"HUB500.D77\".  " +
                              c.reason + ".\n";
  auto r = check({"--base", "HUB500.070", "HUB500.D77"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.out, "HUB500.D77: " + verdict);
  r = check({"--base", "HUB500.070", "--format", "gcc", "HUB500.D77"});
  EXPECT_EQ(r.out, "HUB500.D77:1:1: error: " + verdict);
  r = check({"--base", "HUB500.070", "--format", "json", "HUB500.D77"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_TRUE(check_inputs_has(r.out, "\"verdict\": \"rejected\"")) << r.out;
  EXPECT_TRUE(check_inputs_has(r.out, c.reason + ".\"")) << r.out;
}

std::vector<CheckDiffFaultCase> check_diff_fault_cases() {
  const std::string header070 = hub_issue_header("March 10", "070", kCheckBody070);
  const std::string body077 = hub_line() + node_line(501) + node_line(503);
  const std::string header077 = hub_issue_header("March 17", "077", body077);
  return {
      {"ReferenceOfAnotherIssue",
       hub_issue_header("March 3", "063", kCheckBody070) + "D1\r\nA1\r\n" + header077 + "C2\r\nD1\r\nA1\r\n" +
           node_line(503),
       "No kept issue begins with its first line (tried HUB500.070)"},
      {"HeaderWithoutACrc", header070 + "D1\r\nA1\r\n;A Hub 500 this week\r\nC2\r\nD1\r\nA1\r\n" + node_line(503),
       "Applied to HUB500.070, it rebuilds a file whose first line states no CRC to check"},
      {"CrcDiffers", header070 + "D1\r\nA1\r\n" + header077 + "C3\r\nA1\r\n" + node_line(503),
       "Applied to HUB500.070, it rebuilds a file whose first line states CRC " + crc5(body077) +
           ", but its CRC is " + crc5(kCheckBody070 + node_line(503))},
      {"UnknownCommand", header070 + "D1\r\nA1\r\n" + header077 + "C2\r\nX1\r\nA1\r\n" + node_line(503),
       "Line 6 is not a command A, C or D with a count"},
      {"BaseEndsFirst", header070 + "D1\r\nA1\r\n" + header077 + "C4\r\n",
       "HUB500.070 ended before its commands did"},
  };
}

INSTANTIATE_TEST_SUITE_P(CheckInputs, CheckDiffFault, ::testing::ValuesIn(check_diff_fault_cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// --- Standard input and files a run would not take -----------------------

TEST_F(CheckInputs, StandardInputIsCheckedUnderTheNameGiven) {
  write("net931.txt", kCheckNet931);
  const std::string in = dir.host("hub/net931.txt");
  auto r = check({"--set", "PRIVATE NONE", "-"}, in);
  EXPECT_EQ(r.status, 2) << r.out << r.err;  // the defaults: baud rate 33600 on the first line
  EXPECT_TRUE(check_inputs_has(r.out, "-:2: Invalid baud rate -- \"33600\"")) << r.out;
  r = check({"--config", "R9.CTL", "--name", "net931.txt", "--format", "json", "-"}, in);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(check_inputs_has(r.out, "\"file\": \"net931.txt\"")) << r.out;
  EXPECT_TRUE(check_inputs_has(r.out, "\"kind\": \"Network\"")) << r.out;
  // A ZIP archive is known by its bytes, also on standard input.
  write("upload", test::make_zip({{"NET931.TXT", kCheckNet931}}));
  r = check({"--config", "R9.CTL", "--name", "net931.zip", "-"}, dir.host("hub/upload"));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(check_inputs_has(r.out, "net931.zip(NET931.TXT)" + kCheckPrivateFault)) << r.out;
}

// Standard input that is a pipe, as a web form or a shell gives it: read in
// order, a plain segment and a ZIP archive alike.
TEST_F(CheckInputs, StandardInputMayBeAPipe) {
  write("net931.txt", kCheckNet931);
  write("net931.zip", test::make_zip({{"NET931.TXT", kCheckNet931}}));
  auto piped = [&](const std::string& file, const std::string& options) {
    const std::string command =
        "cat " + file + " | '" + test::vorlix_binary() + "' --check --config R9.CTL " + options + " -";
    return test::run_process("/bin/sh", {"-c", command}, dir.host("hub"),
                             {{"TZ", "UTC"}, {"VORLIX_NOW", kNow}, {"TMPDIR", dir.host("tmp")}});
  };
  auto r = piped("net931.txt", "");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "-" + kCheckPrivateFault + "\n    Pvt,3,Hidden,Capital,Op_Three,-Unpublished-,9600\n") << r.err;
  r = piped("net931.zip", "--name NET931.Z52");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(check_inputs_has(r.out, "NET931.Z52(NET931.TXT)" + kCheckPrivateFault)) << r.out;
}

// The README's web form, run as it is written there: its Python block with
// an upload, the form's refuse and show, and vorlix on the PATH.
TEST_F(CheckInputs, TheReadmesWebFormRunsAsWritten) {
  const std::string readme = test::read_file(std::string(VORLIX_SOURCE_DIR) + "/README.md");
  const std::size_t form = readme.find("form that checks an upload before it accepts it:");
  ASSERT_NE(form, std::string::npos);
  const std::size_t start = readme.find("```python\n", form);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("```\n", start + 10);
  ASSERT_NE(end, std::string::npos);
  write("form.py", readme.substr(start + 10, end - start - 10));
  write("harness.py",
        "import sys\n"
        "class Upload:\n"
        "    def __init__(self, path, name):\n"
        "        self.filename, self.bytes = name, open(path, 'rb').read()\n"
        "    def read(self):\n"
        "        return self.bytes\n"
        "def refuse(file, reason):\n"
        "    print('refuse', file, '--', reason)\n"
        "def show(file, line, column, severity, message):\n"
        "    print('show', file, line, column, severity, message)\n"
        "upload = Upload(sys.argv[1], sys.argv[2])\n"
        "exec(open('form.py').read())\n");
  write("NET931.CTL", kCheckRegionCtl);
  write("good.zip", test::make_zip({{"NET931.TXT", kCheckNet931}}));
  write("wrong.txt", kCheckNet931Clean);
  const std::string bin_dir = std::filesystem::path(test::vorlix_binary()).parent_path().string();
  const char* path = std::getenv("PATH");
  auto form_run = [&](const std::string& file, const std::string& name) {
    return test::run_process(host_program("python3"), {"harness.py", file, name}, dir.host("hub"),
                             {{"TZ", "UTC"}, {"TMPDIR", dir.host("tmp")},
                              {"PATH", bin_dir + ":" + (path != nullptr ? path : "/usr/bin:/bin")}});
  };
  auto r = form_run("good.zip", "net931.zip");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "show net931.zip(NET931.TXT) 5 1 error Private nodes not allowed in this network\n") << r.err;
  // Named as net 932's file, net 931's segment is rejected whole.
  r = form_run("wrong.txt", "NET932.TXT");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "refuse NET932.TXT -- Expected \"Host 932\", got \"Host 931\"\n"
                   "show NET932.TXT 2 6 error Expected \"Host 932\", got \"Host 931\"\n")
      << r.err;
}

TEST_F(CheckInputs, EmptyFilesAndFilesARunWouldNotTakeAreRejected) {
  write("empty.txt", "");
  write("comments.txt", ";S nothing but comments\n\n;A this week\n");
  const auto timeout = host_program("timeout");
  auto bounded = [&](std::vector<std::string> args, const std::string& stdin_path = "") {
    args.insert(args.begin(), {"60", test::vorlix_binary(), "--check"});
    return test::run_process(timeout, args, dir.host("hub"), {{"TZ", "UTC"}, {"TMPDIR", dir.host("tmp")}},
                             stdin_path);
  };
  auto r = bounded({"--format", "gcc", "empty.txt", "comments.txt", "/dev/zero"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.out, "empty.txt:1:1: error: the whole file would be rejected -- The file is empty\n"
                   "comments.txt:1:1: error: the whole file would be rejected -- No nodelist entry in the file\n"
                   "/dev/zero:1:1: error: the whole file would be rejected -- It is not a regular file\n");
  // Standard input that never ends is read up to the limit only.
  r = bounded({"-"}, "/dev/zero");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.out, "-: the whole file would be rejected -- It is larger than 64 MB, or grows without end\n");
}

}  // namespace
}  // namespace vx::e2e
