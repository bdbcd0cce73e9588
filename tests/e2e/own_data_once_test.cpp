// Own data too large to hold, through the real binary: the control file is
// read once, the table behind the data found from the file's last bytes.
// Wherever the table begins, the run handles it as it handles the table
// behind a short segment; a faulty table line ends the run naming its line,
// and, where the table is no longer than the last bytes looked at, before
// the run changes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"

namespace vx::e2e {
namespace {

// Comment lines enough to make the control file larger than the data held
// in memory (4 MiB), and than the last bytes the table is looked for in.
std::string padding() {
  std::string lines;
  const std::string line = "; a comment that pads the control file\n";
  while (lines.size() < (4u << 20) + 100000) lines += line;
  return lines;
}

class OwnDataOnce : public IntakeTree {
 protected:
  // The control file of net 100, with the padding behind the own segment
  // (inside the data) or inside the table.
  std::string control_file(const std::string& data_pad, const std::string& table) {
    std::string text = control(table);
    const std::string files = kOwnHostIn + "FILES\n";
    text.replace(text.find(files), files.size(), kOwnHostIn + data_pad + "FILES\n");
    return text;
  }

  test::ProcessResult run_control(const std::string& text) {
    write("NL/NET.CTL", text);
    return run({"NET.CTL"});
  }

  // The number of the line of the control file that begins with line.
  static long line_number(const std::string& text, const std::string& line) {
    const std::size_t at = text.find("\n" + line);
    return static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n')) + 1;
  }

  void expect_hubs_taken(const test::ProcessResult& result) {
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(list077(), list_file(header_077("Host"), net100_body(hub500_list() + hub_line(600))));
    EXPECT_EQ(read("NL/MSG/1.MSG"), notification({"HUB500.077 received", 100, 500}, receipt_body("HUB500.077")));
    EXPECT_EQ(read("NL/MSG/2.MSG"), notification({"HUB600.077 received", 100, 600}, receipt_body("HUB600.077")));
    EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.077", "NL/MASTER/HUB600.077", "NL/MSG/1.MSG",
                                                 "NL/MSG/2.MSG", "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
  }

  void write_uploads() {
    write("NL/UP/HUB500.077", hub500_in());
    write("NL/UP/HUB600.077", hub_line_in(600));
  }
};

// The table in the file's last bytes: found there, the data not read
// through for it.
TEST_F(OwnDataOnce, TableBehindLargeDataIsTaken) {
  write_uploads();
  expect_hubs_taken(run_control(control_file(padding(), "HUB 500 HUB500\nHUB 600 HUB600\n")));
}

// A table longer than the bytes looked at: the data's processing finds
// where it ends, and the whole table is taken from there.
TEST_F(OwnDataOnce, TableLongerThanTheLastBytesIsTakenWhole) {
  write_uploads();
  expect_hubs_taken(run_control(control_file("", "HUB 500 HUB500\n" + padding() + "HUB 600 HUB600\n")));
}

// A faulty line in the table found in the last bytes: the run ends before
// it changes anything, naming the line's place in the control file.
TEST_F(OwnDataOnce, FaultyTableLineEndsTheRunBeforeAnythingIsDone) {
  write_uploads();
  const std::string text = control_file(padding(), "HUB 500 HUB500\nHUB 501   ; no file name\nHUB 600 HUB600\n");
  const auto result = run_control(text);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(after_banner(result.err), shown("ABORT -- NET.CTL:" + std::to_string(line_number(text, "HUB 501")) +
                                            ": HUB 501\n -- Too few parameters\n\n"));
  EXPECT_EQ(result.out, shown(""));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/NET.CTL", "NL/UP/HUB500.077", "NL/UP/HUB600.077"}));
}

// A faulty line far in front of the last bytes is found once the data has
// been processed: the run ends there, naming its place, and publishes
// nothing, moves no upload and writes no message.
TEST_F(OwnDataOnce, FaultyLineOfALongTableEndsTheRunWithNothingPublished) {
  write_uploads();
  const std::string text = control_file("", "HUB 501   ; no file name\nHUB 500 HUB500\n" + padding() + "HUB 600 HUB600\n");
  const auto result = run_control(text);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(after_banner(result.err), shown("ABORT -- NET.CTL:" + std::to_string(line_number(text, "HUB 501")) +
                                            ": HUB 501\n -- Too few parameters\n\n"));
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/NET.CTL", "NL/UP/HUB500.077", "NL/UP/HUB600.077"}));
}

}  // namespace
}  // namespace vx::e2e
