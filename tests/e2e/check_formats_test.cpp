// vorlix --check for editors and programs: --format gcc read back by a
// parser of its form, each position checked against the field at fault;
// --format json read by a real JSON parser, every field checked, on a
// segment with one fault of each kind; and a check that writes nothing in
// the directories of the control file it was given.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/zip_maker.h"

namespace vx::e2e {
namespace {

using test::ProcessResult;

// One line of each fault, and the text the field at fault begins with.
struct FormatsLine {
  std::string text;
  std::string field_text;  // "" for a sound line
};

const std::vector<FormatsLine> kFormatsLines = {
    {"Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600", ""},
    {",1,Node_1,Here,Op,1-234-567-891,2400", ""},
    {"Bogus,2,Node_2,Here,Op,1-234-567-892,2400", "Bogus"},
    {",0x,Node_x,Here,Op,1-234-567-893,2400", "0x"},
    {",4,Node_4,Here,Op,  1-234  ,2400", "1-234"},
    {",5,Node_5,Here,Op,1-234-567-895,   1234", "1234"},
    {",  1,Dup,Here,Op,1-234-567-896,2400", "1,"},
    {"Point,1,Pt,Here,Op,-Unpublished-,2400", "Point"},
    {"Pvt,9,Hidden,Here,Op,-Unpublished-,2400", "Pvt"},
    {",10,Node_10,Here,Op,1-234-567-810,9600,CM,CM", "CM,CM"},
    {"Zone,2,Zone_2,There,Op,1-234-567-002,9600", "Zone"},
};

std::string formats_segment(const std::string& extra = "") {
  std::string s;
  for (const FormatsLine& l : kFormatsLines) s += l.text + "\n";
  return s + extra;
}

class CheckFormats : public ::testing::Test {
 protected:
  CheckFormats() {
    dir.mkdir("hub");
    dir.mkdir("tmp");
  }
  // TMPDIR points into the test's own tree, so that scratch files left behind can be found there.
  // A stdin_path is needed only when "-" is among the arguments.
  ProcessResult check(const std::string& cwd, std::vector<std::string> args, const std::string& stdin_path = "") {
    args.insert(args.begin(), "--check");
    return test::run_process(test::vorlix_binary(), args, dir.host(cwd),
                             {{"TZ", "UTC"}, {"VORLIX_NOW", kNow}, {"TMPDIR", dir.host("tmp")}}, stdin_path);
  }
  test::TempDir dir;
};

TEST_F(CheckFormats, GccPositionsPointAtTheFieldsAtFault) {
  dir.write("hub/net100.txt", formats_segment());
  const auto r = check("hub", {"--format", "gcc", "--set", "PRIVATE NONE", "--set", "FLAGS CHECK", "net100.txt"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "");

  // FILE:LINE:COLUMN: error|warning: message, one a line.
  const std::regex form(R"(^([^:]+):([0-9]+):([0-9]+): (error|warning): (.+)$)");
  std::istringstream lines(r.out);
  std::string line;
  std::vector<int> reported;
  int verdicts = 0;
  while (std::getline(lines, line)) {
    std::smatch m;
    // The match must succeed before the groups are read, so a line of any other form ends the test
    // here.
    ASSERT_TRUE(std::regex_match(line, m, form)) << line;
    EXPECT_EQ(m[1], "net100.txt");
    EXPECT_EQ(m[4], "error");
    const int number = std::stoi(m[2]);
    const int column = std::stoi(m[3]);
    if (std::string(m[5]).rfind("the whole file would be rejected -- ", 0) == 0) {
      EXPECT_EQ(number, 1);
      EXPECT_EQ(column, 1);
      EXPECT_EQ(m[5], "the whole file would be rejected -- Unexpected \"Zone\" statement in Network file");
      ++verdicts;
      continue;
    }
    // Both bounds are asserted before the number is used as an index into the list.
    ASSERT_GE(number, 1);
    ASSERT_LE(number, static_cast<int>(kFormatsLines.size()));
    const FormatsLine& faulty = kFormatsLines[static_cast<std::size_t>(number - 1)];
    // An empty field_text would match at any column, so a report on a sound line has to be stopped
    // here.
    ASSERT_FALSE(faulty.field_text.empty()) << line;
    ASSERT_LE(column, static_cast<int>(faulty.text.size()));
    EXPECT_EQ(faulty.text.substr(static_cast<std::size_t>(column - 1), faulty.field_text.size()), faulty.field_text)
        << line;
    reported.push_back(number);
  }
  EXPECT_EQ(reported, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(verdicts, 1);
}

// The counts of a file larger than the blocks it is read in: lines that
// cross from one block into the next, one longer than a block, lines of
// carriage returns only, comments and blank lines, and nothing counted
// behind the end-of-text byte. A copy from standard input counts the same.
TEST_F(CheckFormats, CountsOfAFileReadInBlocks) {
  std::string segment = "Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600\r\n";
  long lines = 1;
  long entries = 1;
  for (int n = 1; n <= 3000; ++n) {
    // The numbers grow from one digit to four, so the line lengths change and line ends fall at
    // varying places in the blocks. The last phone part stays at four digits, 1001 to 4000.
    segment += "," + std::to_string(n) + ",Node_" + std::to_string(n) + ",Here,Op,1-234-567-" +
               std::to_string(1000 + n % 9000) + ",9600\r\n";
    ++lines;
    ++entries;
    // This happens 30 times, and each time adds a comment, a line of carriage returns and a line
    // of blanks: three lines, no entry.
    if (n % 97 == 0) {
      segment += ";S a comment\r\n\r\r\n  \t\r\n";
      lines += 3;
    }
    if (n == 1500) {
      // With 70000 characters in one field this line is longer than a block of 65536. It still
      // counts as one line and one entry, for 3092 lines and 3002 entries in the end.
      segment += ",9999," + std::string(70000, 'L') + ",Here,Op,1-2-3,9600\r\n";
      ++lines;
      ++entries;
    }
  }
  // Neither counter moves here, since the end-of-text byte comes first on the line.
  segment += "\x1A,1,Behind_The_End,Here,Op,1-2-3,9600\r\n";
  // More than two blocks' worth of bytes makes sure that block borders are crossed.
  ASSERT_GT(segment.size(), 2u * 65536);
  dir.write("hub/big.txt", segment);
  for (const bool from_stdin : {false, true}) {
    SCOPED_TRACE(from_stdin ? "standard input" : "file");
    const auto r = from_stdin ? check("hub", {"--format", "json", "--kind", "net", "-"}, dir.host("hub/big.txt"))
                              : check("hub", {"--format", "json", "--kind", "net", "big.txt"});
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    ASSERT_EQ(doc.at("files").size(), 1u) << r.out;
    const nlohmann::json& counts = doc.at("files").at(0).at("counts");
    EXPECT_EQ(counts.at("lines"), lines);
    EXPECT_EQ(counts.at("entries"), entries);
  }
}

TEST_F(CheckFormats, JsonHoldsEveryFaultWithItsPlaceFieldAndText) {
  // The run of 1100 letters alone passes the limit of 1024 characters, and the whole line has
  // 1131.
  const std::string long_line = ",12," + std::string(1100, 'L') + ",Here,Op,1-234-567-812,2400";
  dir.write("hub/segment.txt", formats_segment(long_line + "\n"));
  // The policies come from the network's control file, which names no such file.
  dir.write("hub/NET100.CTL", "MAKE NETWORK 100\nPRIVATE NONE\nFLAGS CHECK\nFILES\nHUB 500 HUB500\n");
  const auto r = check("hub", {"--format", "json", "--config", "NET100.CTL", "segment.txt"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "");

  const nlohmann::json doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc.at("status"), 2);
  ASSERT_EQ(doc.at("files").size(), 1u);
  const nlohmann::json& file = doc.at("files").at(0);
  EXPECT_EQ(file.at("file"), "segment.txt");
  EXPECT_EQ(file.at("upload"), "segment.txt");
  EXPECT_TRUE(file.at("member").is_null());
  EXPECT_EQ(file.at("status"), 2);
  EXPECT_EQ(file.at("verdict"), "rejected");
  EXPECT_EQ(file.at("reason"), "Unexpected \"Zone\" statement in Network file");
  EXPECT_TRUE(file.at("expected").is_null());
  EXPECT_EQ(file.at("counts"),
            nlohmann::json({{"lines", 12}, {"entries", 12}, {"errors", 10}, {"warnings", 1}}));

  struct Expected {
    int line;
    int column;
    const char* field;
    bool rejects_file;
    std::string message;
  };
  // The message may show a keyword in capitals ("BOGUS") where the file has "Bogus"; the text
  // field, compared further down, keeps the file's spelling.
  const std::vector<Expected> expected = {
      {3, 1, "keyword", false, "Invalid keyword -- \"BOGUS\""},
      {4, 2, "number", false, "Invalid Node number -- \"0x\""},
      {5, 21, "phone", false, "Phone number \"1-234\" has fewer than 3 parts"},
      {6, 36, "baud_rate", false, "Invalid baud rate -- \"1234\""},
      {7, 4, "number", false, "Duplicate Node number -- \"1\""},
      {8, 1, "keyword", false, "Points not allowed in this list"},
      {9, 1, "keyword", false, "Private nodes not allowed in this network"},
      {10, 40, "flags", false, "Flag \"CM\" written twice"},
      {11, 1, "keyword", true, "Unexpected \"Zone\" statement in Network file"},
      {12, 1, "line", false, "Line longer than 1024 characters, refused whole"},
  };
  const nlohmann::json& faults = file.at("faults");
  // The extra one is the warning, which comes first and belongs to no line, so its place, field
  // and text are null.
  ASSERT_EQ(faults.size(), expected.size() + 1);
  const nlohmann::json& warning = faults.at(0);
  EXPECT_EQ(warning.at("severity"), "warning");
  EXPECT_TRUE(warning.at("line").is_null());
  EXPECT_TRUE(warning.at("column").is_null());
  EXPECT_TRUE(warning.at("field").is_null());
  EXPECT_TRUE(warning.at("text").is_null());
  EXPECT_EQ(warning.at("rejects_file"), false);
  EXPECT_NE(warning.at("message").get<std::string>().find("FILES table"), std::string::npos);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const nlohmann::json& f = faults.at(i + 1);
    SCOPED_TRACE(e.message);
    EXPECT_EQ(f.at("line"), e.line);
    EXPECT_EQ(f.at("column"), e.column);
    EXPECT_EQ(f.at("field"), e.field);
    EXPECT_EQ(f.at("severity"), "error");
    EXPECT_EQ(f.at("rejects_file"), e.rejects_file);
    EXPECT_EQ(f.at("message"), e.message);
    const std::string whole = e.line <= 11 ? kFormatsLines[static_cast<std::size_t>(e.line - 1)].text : long_line;
    const std::string text = f.at("text");
    // A line too long to take is shown by its first characters.
    EXPECT_EQ(whole.substr(0, text.size()), text);
    EXPECT_GE(text.size(), std::min<std::size_t>(whole.size(), 1024));
  }
}

// --- Nothing written -------------------------------------------------------------

// Every entry of the tree under root, with its bytes and its time of last
// change: a file made and removed again still changes its directory's time.
std::map<std::string, std::string> formats_snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> seen;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = std::filesystem::relative(e.path(), root).string();
    const auto changed = std::filesystem::last_write_time(e.path()).time_since_epoch().count();
    std::string state = std::to_string(changed);
    // Directories have no bytes to read, so their time alone stands for them.
    if (e.is_regular_file()) state += ":" + test::read_file(e.path());
    seen[name] = state;
  }
  // The iterator does not visit root itself, so a file made and removed directly in it would go
  // unnoticed without this entry.
  seen["."] = std::to_string(std::filesystem::last_write_time(root).time_since_epoch().count());
  return seen;
}

TEST_F(CheckFormats, CheckWritesNothingInTheControlFilesDirectories) {
  // The coordinator checks what came in before the run, in its own tree.
  for (const char* d : {"region/MASTER", "region/UP", "region/BAD", "region/OUT", "region/MSG"}) dir.mkdir(d);
  // The control file names the places a run would write to, such as the message directory, the bad
  // files and two logs, so a check that acted on one of them would show in the snapshot.
  dir.write("region/R9.CTL",
            "MAKE NETWORK 100\nNETADDRESS 1:100/0\nMASTER MASTER\nUPLOADS UP\nBADFILES BAD\nOUTPATH OUT\n"
            "MESSAGES MSG\nNOTIFY RECEIPT\nCOMMENTS comments.log\nLOGFILE run.log\n"
            "DATA\n" + kOwnHostIn + "FILES\nHUB 500 HUB500\n");
  const std::string issue070 = hub_issue("March 10", "070", hub_line() + node_line(501));
  const std::string body077 = hub_line() + node_line(501) + node_line(503);
  dir.write("region/MASTER/HUB500.070", issue070);
  dir.write("region/UP/HUB500.TXT", hub500_in() + ",503,Bad,There,Op,1-234,2400\n");
  dir.write("region/UP/HUB500.ZIP", test::make_zip({{"HUB500.077", hub500_in()}, {"OTHER.TXT", "x\n"}}));
  dir.write("region/UP/HUB500.A77", arc_member("HUB500.077", hub500_in()) + std::string("\x1A\0", 2));
  // The base holds just the hub line and node 501, so C2 copies all of it and A1 adds node 503
  // with nothing to drop.
  dir.write("region/UP/HUB500.D77", hub_issue_header("March 10", "070", hub_line() + node_line(501)) +
                                        "D1\r\nA1\r\n" + hub_issue_header("March 17", "077", body077) +
                                        "C2\r\nA1\r\n" + node_line(503));
  dir.write("region/UP/HUB500.A11", "no archive\n");
  // The snapshot is taken after the last write of the set-up, or the test's own files would count
  // as changes.
  const auto before = formats_snapshot(dir.path() / "region");

  auto r = check("region", {"--config", "R9.CTL", "--base", "MASTER/HUB500.070", "UP/HUB500.TXT", "UP/HUB500.ZIP",
                            "UP/HUB500.A77", "UP/HUB500.D77", "UP/HUB500.A11", "-"},
                 dir.host("region/UP/HUB500.TXT"));
  // The worst file decides the status: HUB500.TXT only has an entry refused, but HUB500.A11 is
  // rejected whole.
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("UP/HUB500.TXT:5: Phone number"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("UP/HUB500.A11: the whole file would be rejected"), std::string::npos) << r.out;
  // A difference file that cannot be applied is reported under its plain name and a colon, so the
  // base must have fitted.
  EXPECT_EQ(r.out.find("UP/HUB500.D77:"), std::string::npos) << r.out;  // applied and sound

  EXPECT_EQ(formats_snapshot(dir.path() / "region"), before);
  // The scratch directory lies outside region, where the snapshot does not reach, and needs its
  // own check.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "tmp"));
}

}  // namespace
}  // namespace vx::e2e
