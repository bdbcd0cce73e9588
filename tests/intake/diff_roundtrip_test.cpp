// Difference files made by make_difference and applied by the applier
// rebuild the new list byte for byte, and the result passes the CRC check:
// small changes, lists of several chunks, long lines, forced copyright lines.
#include <gtest/gtest.h>

#include "run/run_abort.h"

#include <cstdint>
#include <string>
#include <vector>

#include "intake/receive.h"
#include "intake_fixture.h"
#include "output/difference.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::IntakeTest;
using test::make_list;
using Lines = std::vector<std::string>;

// A fixed pseudo-random sequence, the same on every run.
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next(std::uint32_t bound) {
    // Unsigned arithmetic wraps at 32 bits, so the sequence is fully set by the seed.
    state_ = state_ * 1664525u + 1013904223u;
    // The lowest bit of the state merely alternates, since multiplier and increment are odd, so
    // the low eight bits are dropped. The 24 bits left cover the bounds used here, up to 100000;
    // bound must not be zero.
    return (state_ >> 8) % bound;
  }

 private:
  std::uint32_t state_;
};

// Nodes are numbered from 1 without gaps, while names and phone numbers come from the seed, so two
// seeds give lists that share numbers but hardly a whole line.
Lines node_lines(std::size_t count, std::uint32_t seed) {
  Sequence s(seed);
  Lines lines;
  for (std::size_t i = 0; i < count; ++i) {
    lines.push_back("," + std::to_string(i + 1) + ",Node_" + std::to_string(s.next(1000)) + ",Town,Op,1-2-" +
                    std::to_string(s.next(100000)) + ",9600,");
  }
  return lines;
}

// Changes lines here and there: replaced, dropped, inserted, moved.
Lines edited(const Lines& old_lines, std::uint32_t seed, unsigned per_thousand) {
  Sequence s(seed);
  Lines out;
  std::string held;
  for (const std::string& line : old_lines) {
    // One draw picks the fate of a line. With per_thousand at 100, 0 to 24 replaces it, 25 to 49
    // drops it, 50 to 74 inserts a line after it, 75 to 99 moves it, and the rest copies it.
    std::uint32_t r = s.next(1000);
    if (r < per_thousand / 4) {
      out.push_back(line + "CM");  // replaced
    } else if (r < per_thousand / 2) {
      continue;  // dropped
    } else if (r < 3 * per_thousand / 4) {
      out.push_back(line);
      out.push_back(",9" + std::to_string(s.next(100000)) + ",New,Town,Op,1-2-3,300,");
    } else if (r < per_thousand) {
      // Moves work in pairs: the first line drawn is held back, and the next one drawn goes out
      // with the held line right behind it.
      if (held.empty()) {
        held = line;  // moved further down
      } else {
        out.push_back(line);
        out.push_back(held);
        held.clear();
      }
    } else {
      out.push_back(line);
    }
  }
  // An odd number of moves leaves one line held; it goes to the end, so a move never loses a line.
  if (!held.empty()) out.push_back(held);
  return out;
}

class DiffRoundTripTest : public IntakeTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates the run whose settings are changed below.
    IntakeTest::SetUp();
    dir.mkdir("OUT");
    run->cfg.output_dir = dir.program("OUT");
    run->cfg.outfile_name = "NODELIST";
    run->cfg.outdiff_name = "NODEDIFF";
    run->cfg.diff_threshold = 0xFFFFFFFFu;
  }

  // Makes the difference file of new_list against old_list and applies it
  // to old_list; returns the rebuilt file, or "<not applied>".
  std::string round_trip(const std::string& old_list, const std::string& new_list) {
    dir.write("OUT/NODELIST.070", old_list);
    dir.write("OUT/NODELIST.077", new_list);
    std::string list_path = dir.program("OUT/NODELIST.077");
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void; after a mismatch
    // the steps below still run.
    EXPECT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_NAMED_OUTDIFF);
    Status why;
    auto base = env->open(dir.program("OUT/NODELIST.070"), Access::Read, StreamMode::Text, why);
    if (!base) return "<no base>";
    // The result goes to UPLOADS, apart from the new list in OUT, so what is read back is the
    // applier's own output.
    if (!or_abort(apply_difference_file(run->env, std::move(base), dir.program("OUT/NODEDIFF.077"),
                                        dir.program("UPLOADS/NODELIST.077")))) {
      return "<not applied>";
    }
    return dir.read("UPLOADS/NODELIST.077");
  }
};

TEST_F(DiffRoundTripTest, RebuildsTheNewListByteForByte) {
  const Lines base = node_lines(300, 1);
  struct Case {
    const char* name;
    Lines old_lines, new_lines;
  };
  const std::string long_line = ";S " + std::string(350, 'L');
  Lines with_long = base;
  with_long.insert(with_long.begin() + 100, long_line);
  Lines long_changed = with_long;
  // Same length as the old line, 353 characters, with a single one changed past position 200.
  long_changed[100] = ";S " + std::string(200, 'L') + "x" + std::string(149, 'L');
  const Case cases[] = {
      {"only the header differs", base, base},
      {"edited", base, edited(base, 2, 100)},
      {"heavily edited", base, edited(base, 3, 900)},
      {"all new", base, node_lines(250, 4)},
      {"new list empty but for the header", base, {}},
      {"old list empty but for the header", {}, base},
      {"long line added", base, with_long},
      {"long line changed", with_long, long_changed},
      {"long line dropped", with_long, base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The day in the header is 077 here and 070 in the old list, so even equal lines give two
    // different files.
    const std::string new_list = make_list("077", c.new_lines);
    EXPECT_EQ(round_trip(make_list("070", c.old_lines), new_list), new_list);
  }
}

TEST_F(DiffRoundTripTest, CopyrightLinesAreSentInFull) {
  run->st.copyright_lines = 2;
  Lines old_lines = {";S Copyright line one", ";S Copyright line two"};
  Lines nodes = node_lines(50, 5);
  old_lines.insert(old_lines.end(), nodes.begin(), nodes.end());
  Lines new_lines = old_lines;
  new_lines[1] = ";S Copyright line two, 2000";
  const std::string new_list = make_list("077", new_lines);
  EXPECT_EQ(round_trip(make_list("070", old_lines), new_list), new_list);
}

// More than one chunk of 16200 lines on either side.
TEST_F(DiffRoundTripTest, ListsOfSeveralChunks) {
  const Lines base = node_lines(24000, 6);
  struct Case {
    const char* name;
    Lines old_lines, new_lines;
  };
  Lines grown = base;
  Lines more = node_lines(12000, 7);
  // The block fills places 16000 to 27999, across the chunk end at 16200, and the list grows to
  // 36000 lines, which takes three chunks.
  grown.insert(grown.begin() + 16000, more.begin(), more.end());
  const Case cases[] = {
      {"edited", base, edited(base, 8, 50)},
      {"block inserted across a chunk end", base, grown},
      {"new list much shorter", base, Lines(base.begin(), base.begin() + 1000)},
      {"old list much shorter", Lines(base.begin(), base.begin() + 1000), base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string new_list = make_list("077", c.new_lines);
    // Comparing to a bool keeps a failure from printing two lists of thousands of lines.
    EXPECT_EQ(round_trip(make_list("070", c.old_lines), new_list) == new_list, true);
  }
}

}  // namespace
}  // namespace vx
