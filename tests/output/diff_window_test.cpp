// The lists as the comparison reads them: in large blocks into a window of
// each list. Whatever the window's size (a chunk larger than it, lines
// longer than it), whether the lists come as stored or through a text
// stream, and whether lines are scanned in blocks of 16 or 32, the commands
// are the same; carriage returns, the end byte and NUL bytes are taken as a
// text stream's reader of lines takes them.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "output/diff_list.h"
#include "output/diff_support.h"
#include "support/cpu_levels.h"
#include "platform/stream.h"

namespace vx {
namespace {

std::string window_commands(const std::string& old_bytes, const std::string& new_bytes, StreamMode mode,
                            CpuLevel cpu, int capacity = 16200, std::size_t window = DIFF_WINDOW_BYTES,
                            int forced = 0) {
  bool compared = false;
  const std::string commands =
      test::diff_commands_run(old_bytes, new_bytes, test::DiffRun{mode, capacity, window, forced, cpu}, &compared);
  EXPECT_TRUE(compared);
  return commands;
}

// Lines of every kind the lists may hold, most of them ordinary entries.
class WindowListMaker {
 public:
  explicit WindowListMaker(unsigned seed) : rng_(seed) {}
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

  std::string line() {
    std::string text;
    switch (below(14)) {
      case 0: return "a\r\n";                                    // repeated
      case 1: text.assign(4000 + below(9000), 'L'); break;       // longer than a small window
      case 2: text.assign(1 + below(40), 'n'); text[below(text.size())] = '\0'; break;
      case 3: text.assign(1000 + below(2000), 'p'); text[below(text.size())] = '\0'; break;  // NUL past a piece
      case 4: text.assign(1 + below(40), 'r'); text[below(text.size())] = '\r'; break;       // a return within
      case 5: text.assign(1 + below(40), 'h'); text[below(text.size())] = static_cast<char>(0x80 + below(128)); break;
      case 6: return std::string(1 + below(40), 'u') + "\n";   // no carriage return
      default: text = "," + std::to_string(below(3000)) + ",Node_" + std::string(1 + below(30), 'x') + ",City,Sysop";
    }
    return text + "\r\n";
  }

  std::string list(std::size_t n, std::vector<std::string>& lines) {
    lines.clear();
    for (std::size_t i = 0; i < n; ++i) lines.push_back(line());
    return join(lines);
  }
  std::string edited(std::vector<std::string> lines) {
    for (std::size_t e = below(12); e > 0 && !lines.empty(); --e) {
      const std::size_t at = below(lines.size());
      switch (below(3)) {
        case 0: lines.erase(lines.begin() + static_cast<long>(at)); break;
        case 1: lines.insert(lines.begin() + static_cast<long>(at), line()); break;
        default: lines[at] = line();
      }
    }
    return join(lines);
  }
  static std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l;
    return text;
  }

 private:
  std::mt19937 rng_;
};

// Every test at every processor level (the line scans differ).
class DiffWindow : public ::testing::TestWithParam<CpuLevel> {};
VX_AT_EVERY_LEVEL(DiffWindow);

TEST_P(DiffWindow, AnyWindowAndEitherStreamModeGiveTheSameCommands) {
  WindowListMaker maker(5);
  const int capacities[] = {1, 3, 8, 40, 16200};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> lines;
    std::string old_bytes = maker.list(maker.below(round % 10 == 0 ? 300 : 30), lines);
    std::string new_bytes = maker.edited(lines);
    if (maker.below(8) == 0) old_bytes += "\x1A" "after the end\r\n";
    if (maker.below(8) == 0) new_bytes.insert(maker.below(new_bytes.size() + 1), "\x1A");
    if (maker.below(8) == 0) new_bytes += "last line without a line feed";
    const int capacity = capacities[maker.below(std::size(capacities))];
    const int forced = static_cast<int>(maker.below(3)) % capacity;
    // The commands of the portable scans, taken as text.
    const std::string expected = window_commands(old_bytes, new_bytes, StreamMode::Text, CpuLevel::Baseline,
                                                 capacity, DIFF_WINDOW_BYTES, forced);
    for (const std::size_t window : {DIFF_MIN_WINDOW_BYTES, std::size_t{5000}, DIFF_WINDOW_BYTES}) {
      ASSERT_EQ(window_commands(old_bytes, new_bytes, StreamMode::Binary, GetParam(), capacity, window, forced),
                expected)
          << "window " << window;
      ASSERT_EQ(window_commands(old_bytes, new_bytes, StreamMode::Text, GetParam(), capacity, window, forced),
                expected)
          << "window " << window << " (text)";
    }
  }
}

TEST_P(DiffWindow, CarriageReturnsAreNoPartOfALineAndTheEndByteEndsTheList) {
  const std::string old_bytes = "H\r\nx\ry\r\nB\r\n\x1Ajunk\r\n";
  const std::string new_bytes = "H\r\nxy\nB\r\n";
  EXPECT_EQ(window_commands(old_bytes, new_bytes, StreamMode::Binary, GetParam()), "C3\n");
  EXPECT_EQ(window_commands("H\r\nB\r\n", "H\r\n\rQ\r\r\nB\r\n\r", StreamMode::Binary, GetParam()), "C1\nA1\nQ\nC1\n");
}

// Lines were read in pieces of 1,024 characters and a line feed: a NUL ends
// the text of its line, and the line itself with the end of its piece.
TEST_P(DiffWindow, LineWithANulEndsWithItsPiece) {
  const std::string cut = std::string(10, 'a') + '\0' + std::string(2000, 'b') + "\r\n";
  const std::string old_bytes = "H\r\n" + cut + "Z\r\n";
  const std::string new_bytes = "H\r\nQ\r\n" + cut + "Z\r\n";
  for (const std::size_t window : {DIFF_MIN_WINDOW_BYTES, DIFF_WINDOW_BYTES}) {
    // H, the piece cut after its ten a's, the rest of the b's, Z.
    EXPECT_EQ(window_commands(old_bytes, new_bytes, StreamMode::Binary, GetParam(), 16200, window), "C1\nA1\nQ\nC3\n");
  }
}

TEST_P(DiffWindow, FirstLineAsATextStreamReadsIt) {
  struct FirstLineCase {
    std::string bytes;
    bool found;
    std::string text;
  };
  const FirstLineCase cases[] = {
      {"H1\r\nH2\r\n", true, "H1\n"},
      {"a\rb\r\n", true, "ab\n"},
      {"only", true, "only"},
      {"\r\r", false, ""},
      {"\x1A" "H\r\n", false, ""},
      {"ab\x1A" "cd\r\n", true, "ab"},
      {std::string(3000, 'L') + "\r\n", true, std::string(3000, 'L') + "\n"},
      {std::string("x\0y\r\n", 5), true, "x"},
  };
  for (const FirstLineCase& c : cases) {
    MemoryStream stream(StreamMode::Binary, c.bytes);
    std::string text = "before";
    EXPECT_EQ(read_first_line(stream, text), c.found) << c.bytes;
    if (c.found) {
      EXPECT_EQ(text, c.text);
    }
  }
}

}  // namespace
}  // namespace vx
