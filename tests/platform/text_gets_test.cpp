// Text lines of a file stream come out of a one-pass copy when they hold no
// carriage return but the one before their line feed and no end-of-text
// byte, and out of the careful copy otherwise. Files made of exactly those
// characters, in every mix, must read as the character-by-character reading
// of the same bytes reads them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_stream.h"
#include "platform_fixture.h"

namespace vx::test {
namespace {

class TextGets : public PlatformTest {};

std::vector<std::pair<std::string, long long>> all_lines(Stream& s, int n) {
  std::vector<std::pair<std::string, long long>> lines;
  std::vector<char> buf(static_cast<std::size_t>(n));
  while (s.gets(buf.data(), n)) lines.emplace_back(buf.data(), s.tell());
  return lines;
}

TEST_F(TextGets, EveryMixOfLineEndsCarriageReturnsAndTheEndByte) {
  make_env();
  std::mt19937 random(9);
  const char* const pieces[] = {"a", "bcdefgh", "0123456789abcdef", "\r\n", "\n", "\r", "\r\r\n", "\x1A"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      const std::size_t k = random() % std::size(pieces);
      // The end byte is rare, so that most files are read a good way.
      if (k == 7 && random() % 8 != 0) continue;
      text += pieces[k];
    }
    tmp.write("mix.txt", text);
    for (int n : {2, 9, 17, 160}) {
      MemoryStream reference(StreamMode::Text, text);
      Status why;
      auto file = env_->open(tmp.program("MIX.TXT"), Access::Read, StreamMode::Text, why);
      ASSERT_NE(file, nullptr);
      ASSERT_EQ(all_lines(*file, n), all_lines(reference, n)) << "size " << n << " text of round " << round;
    }
  }
}

}  // namespace
}  // namespace vx::test
