// Random pairs of lists: whatever the lists and the chunk size, the
// difference file rebuilds the new list from the old one, every old line is
// kept or dropped once and every new line kept or inserted once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "output/diff_support.h"

namespace vx {
namespace {

using Lines = std::vector<std::string>;

class ListMaker {
 public:
  explicit ListMaker(std::uint64_t seed) : rng_(seed) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }

  std::string line() {
    switch (below(24)) {
      case 0: case 1: case 2:  // lines that repeat within a list
        return COMMON[below(std::size(COMMON))];
      case 3:  // long lines: beyond 159 characters, up to 1,024 and more
        return letters(150 + below(1100));
      case 4: {  // characters from 0x80 up
        std::string text = letters(1 + below(40));
        text[below(text.size())] = static_cast<char>(0x80 + below(128));
        return text;
      }
      default:
        return "," + std::to_string(serial_++) + ",Node_" + letters(3 + below(20)) + ",City,Sysop,1-555-" +
               std::to_string(below(10000)) + ",9600,CM";
    }
  }

  Lines list(std::size_t n) {
    Lines lines;
    for (std::size_t i = 0; i < n; ++i) lines.push_back(line());
    return lines;
  }

  // A place near the end of a chunk, or anywhere.
  std::size_t place(std::size_t size, int capacity) {
    if (size == 0) return 0;
    if (below(2) == 0 && static_cast<std::size_t>(capacity) < size) {
      std::size_t chunk = 1 + below(size / static_cast<std::size_t>(capacity));
      std::size_t at = chunk * static_cast<std::size_t>(capacity);
      at = at + below(7) >= 3 ? at + below(7) - 3 : 0;
      return std::min(at, size - 1);
    }
    return below(size);
  }

  Lines edit(const Lines& old_lines, int capacity, std::size_t edits) {
    Lines lines = old_lines;
    for (std::size_t e = 0; e < edits; ++e) {
      std::size_t at = place(lines.size(), capacity);
      switch (below(6)) {
        case 0: {  // drop a run
          std::size_t n = std::min(1 + below(6), lines.size() - std::min(at, lines.size()));
          lines.erase(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + n));
          break;
        }
        case 1: {  // insert a run
          Lines run = list(1 + below(6));
          lines.insert(lines.begin() + static_cast<long>(std::min(at, lines.size())), run.begin(), run.end());
          break;
        }
        case 2:  // change a line
          if (!lines.empty()) lines[at] = line();
          break;
        case 3:  // repeat a line elsewhere
          if (!lines.empty()) lines.insert(lines.begin() + static_cast<long>(place(lines.size(), capacity)), lines[at]);
          break;
        default: {  // move a block
          if (lines.empty()) break;
          std::size_t n = std::min(1 + below(12), lines.size() - at);
          Lines block(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + n));
          lines.erase(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + n));
          std::size_t to = std::min(place(lines.size() + 1, capacity), lines.size());
          lines.insert(lines.begin() + static_cast<long>(to), block.begin(), block.end());
          break;
        }
      }
    }
    return lines;
  }

  // The text of a list; now and then its last line has no line feed.
  std::string text(const Lines& lines) {
    std::string t = test::join_lines(lines);
    if (!t.empty() && below(10) == 0) t.pop_back();
    return t;
  }

 private:
  static constexpr const char* COMMON[] = {";S", ";", "", ",1,Same,Place,Name,-Unpublished-,300,", "x"};

  // Thirteen letters from each random number (the tests are built without
  // optimisation; the generator is most of their time otherwise).
  std::string letters(std::size_t n) {
    std::string s(n, 'a');
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (i % 13 == 0) bits = rng_();
      s[i] = static_cast<char>('a' + bits % 26);
      bits /= 26;
    }
    return s;
  }

  std::mt19937_64 rng_;
  std::uint64_t serial_ = 0;
};

void expect_rebuilds(const std::string& old_text, const std::string& new_text, int capacity, int forced,
                     const std::string& label) {
  std::string body = test::diff_commands(old_text, new_text, capacity, forced);
  test::Applied applied = test::apply_commands(old_text, body);
  bool small = old_text.size() + new_text.size() < 8000;
  ASSERT_TRUE(applied.ok) << label << ": " << applied.error
                          << (small ? "\nold:\n" + old_text + "\nnew:\n" + new_text + "\ncommands:\n" + body : "");
  ASSERT_TRUE(applied.text == new_text) << label << ": the rebuilt list differs";
}

TEST(DiffProperty, SmallListsWithSmallChunks) {
  ListMaker maker(1);
  const int capacities[] = {1, 2, 3, 5, 8, 13, 40, 16200};
  for (int round = 0; round < 1500; ++round) {
    int capacity = capacities[maker.below(std::size(capacities))];
    Lines old_lines = maker.list(maker.below(60));
    Lines new_lines = maker.below(8) == 0 ? maker.list(maker.below(60))  // unrelated lists
                                          : maker.edit(old_lines, capacity, maker.below(8));
    int forced = static_cast<int>(std::min<std::size_t>(maker.below(4), static_cast<std::size_t>(capacity - 1)));
    expect_rebuilds(maker.text(old_lines), maker.text(new_lines), capacity, forced,
                    "round " + std::to_string(round) + " capacity " + std::to_string(capacity));
    if (HasFatalFailure()) return;
  }
}

TEST(DiffProperty, EmptyOldOrNewList) {
  ListMaker maker(2);
  for (int capacity : {1, 4, 16200}) {
    std::string some = maker.text(maker.list(37));
    expect_rebuilds("", some, capacity, 0, "empty old");
    expect_rebuilds(some, "", capacity, 0, "empty new");
    expect_rebuilds("", "", capacity, 0, "both empty");
  }
}

TEST(DiffProperty, MediumListsWithMovesNearChunkEnds) {
  ListMaker maker(3);
  for (int round = 0; round < 30; ++round) {
    int capacity = 100 + static_cast<int>(maker.below(200));
    Lines old_lines = maker.list(1500 + maker.below(1500));
    Lines new_lines = maker.edit(old_lines, capacity, 5 + maker.below(60));
    expect_rebuilds(maker.text(old_lines), maker.text(new_lines), capacity,
                    static_cast<int>(maker.below(5)), "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

TEST(DiffProperty, ListsOfSeveralFullChunks) {
  ListMaker maker(4);
  for (std::size_t size : {16201u, 20000u, 52000u}) {
    Lines old_lines = maker.list(size);
    Lines new_lines = maker.edit(old_lines, 16200, 200);
    const std::string old_text = maker.text(old_lines);
    expect_rebuilds(old_text, maker.text(new_lines), 16200, 3, "size " + std::to_string(size));
    // The new list much longer than the old one, and the other way round.
    Lines longer = old_lines;
    Lines extra = maker.list(size);
    longer.insert(longer.begin() + static_cast<long>(size / 3), extra.begin(), extra.end());
    const std::string longer_text = maker.text(longer);
    expect_rebuilds(old_text, longer_text, 16200, 0, "longer " + std::to_string(size));
    expect_rebuilds(longer_text, old_text, 16200, 0, "shorter " + std::to_string(size));
  }
}

}  // namespace
}  // namespace vx
