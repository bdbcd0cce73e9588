// vorlix --check on hostile input: a file of a great many faulty lines is
// checked in bounded memory (the faults beyond a bound counted, not kept),
// and a name can never forge a line of the output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

const std::string kBoundsHost = "Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\n";

class CheckBounds : public ::testing::Test {
 protected:
  test::ProcessResult check(std::vector<std::string> args, const std::string& stdin_path = "") {
    args.insert(args.begin(), "--check");
    return test::run_process(test::vorlix_binary(), args, dir.path().string(), {{"TZ", "UTC"}}, stdin_path);
  }
  test::TempDir dir;
};

// 1005 refused entries: the first 1000 are shown, the other 5 counted, in
// every format.
TEST_F(CheckBounds, FaultsBeyondTheBoundAreCountedNotShown) {
  std::string text = kBoundsHost;
  for (int i = 0; i < 1005; ++i) text += ",x\n";
  dir.write("NET100.TXT", text);

  const auto plain = check({"--kind", "net", "NET100.TXT"});
  EXPECT_EQ(plain.status, 1) << plain.err;
  EXPECT_NE(plain.out.find("NET100.TXT:1001: Invalid Node number -- \"x\"\n"), std::string::npos);
  EXPECT_EQ(plain.out.find("NET100.TXT:1002:"), std::string::npos);
  EXPECT_NE(plain.out.find("NET100.TXT: 5 further errors are not shown\n"), std::string::npos) << plain.out;

  const auto gcc = check({"--kind", "net", "--format", "gcc", "NET100.TXT"});
  EXPECT_NE(gcc.out.find("NET100.TXT:1:1: note: 5 further errors are not shown\n"), std::string::npos) << gcc.out;

  const auto json = check({"--kind", "net", "--format", "json", "NET100.TXT"});
  const nlohmann::json doc = nlohmann::json::parse(json.out);
  const auto& file = doc["files"][0];
  EXPECT_EQ(file["faults"].size(), 1000u);
  EXPECT_EQ(file["counts"]["errors"], 1005);
  EXPECT_EQ(file["counts"]["not_shown"], 5);
  EXPECT_EQ(doc["status"], 1);
}

// A name given with --name that holds a line break or an escape sequence is
// shown escaped: it cannot begin an output line of its own, nor reach the
// terminal as a command.
TEST_F(CheckBounds, NameWithControlCharactersCannotForgeALine) {
  dir.write("in.txt", kBoundsHost + ",x\n");
  const std::string forged = "x.TXT:1:1: error: forged\nHUB500.TXT\x1b[2J";
  const std::string shown = "x.TXT:1:1: error: forged\\nHUB500.TXT\\x1b[2J";
  for (const char* format : {"text", "gcc"}) {
    SCOPED_TRACE(format);
    const auto r = check({"--kind", "net", "--format", format, "--name", forged, "-"}, dir.host("in.txt"));
    EXPECT_EQ(r.status, 2) << r.err;
    std::size_t start = 0;
    while (start < r.out.size()) {
      const std::size_t end = r.out.find('\n', start);
      const std::string line = r.out.substr(start, end - start);
      EXPECT_TRUE(line.rfind(shown, 0) == 0 || line.rfind("    ", 0) == 0) << line;
      EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
      start = end == std::string::npos ? r.out.size() : end + 1;
    }
  }
  const auto json = check({"--kind", "net", "--format", "json", "--name", forged, "-"}, dir.host("in.txt"));
  EXPECT_EQ(nlohmann::json::parse(json.out)["files"][0]["file"], forged);  // JSON escapes it itself
}

}  // namespace
}  // namespace vx
