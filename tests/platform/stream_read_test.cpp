// Block reads give what character reads give, in either mode, whatever the
// size of the blocks and of the stream's own buffer; a read may start again
// from a position tell() gave before it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform_fixture.h"

namespace vx::test {
namespace {

// Random byte strings are read one character at a time from a MemoryStream to get the expected
// text, then in blocks from a fresh MemoryStream and from a file opened through the Env. A second
// test records each block with the position before it and reads the blocks again from those
// positions.
class StreamRead : public PlatformTest {};

std::string by_getc(Stream& s) {
  std::string text;
  for (int c = s.getc(); c >= 0; c = s.getc()) text.push_back(static_cast<char>(c));
  return text;
}

// A short read counts as the end, so a stream that returns less than a full block midway loses the
// rest here and fails the comparison. Text of exactly 30 characters in blocks of 15 takes three
// reads: 15, 15 and 0.
std::string by_blocks(Stream& s, std::size_t block) {
  std::string text;
  std::vector<char> buf(block);
  for (;;) {
    const std::size_t got = s.read(buf.data(), block);
    text.append(buf.data(), got);
    if (got < block) break;
  }
  return text;
}

// Whole pieces are added until size is reached, so the text may run up to 25 bytes over.
std::string stream_read_sample(std::mt19937& random, std::size_t size, bool with_end = true) {
  const char* const pieces[] = {"abcdefghij", "0123456789abcdefghijklmnop", "\r\n", "\n", "\r", "\r\r\n", "\x1A"};
  std::string text;
  while (text.size() < size) {
    const std::size_t k = random() % std::size(pieces);
    if (k == 6 && (!with_end || random() % 64 != 0)) continue;  // the end byte is rare, so most files are read a good way
    text += pieces[k];
  }
  return text;
}

TEST_F(StreamRead, BlocksReadAsCharactersDo) {
  make_env();
  // The fixed seed gives the same files on every run.
  std::mt19937 random(21);
  for (int round = 0; round < 12; ++round) {
    // Up to three times the file stream's own buffer.
    const std::string bytes = stream_read_sample(random, round < 6 ? 1 + random() % 300 : 400000);
    tmp.write("blocks.txt", bytes);
    for (StreamMode mode : {StreamMode::Text, StreamMode::Binary}) {
      MemoryStream reference(mode, bytes);
      const std::string expected = by_getc(reference);
      for (std::size_t block : {1u, 15u, 16u, 17u, 4096u, 300000u}) {
        SCOPED_TRACE("round " + std::to_string(round) + " block " + std::to_string(block) +
                     (mode == StreamMode::Text ? " text" : " binary"));
        MemoryStream memory(mode, bytes);
        EXPECT_EQ(by_blocks(memory, block), expected);
        Status why;
        auto file = env_->open(tmp.program("BLOCKS.TXT"), Access::Read, mode, why);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(by_blocks(*file, block), expected);
        EXPECT_FALSE(file->error());
      }
    }
  }
}

TEST_F(StreamRead, ReadStartsAgainFromAToldPosition) {
  make_env();
  std::mt19937 random(22);
  // Without the end byte, text mode cannot stop early and leave too few blocks to go back to.
  const std::string bytes = stream_read_sample(random, 300000, false);
  tmp.write("again.txt", bytes);
  for (StreamMode mode : {StreamMode::Text, StreamMode::Binary}) {
    Status why;
    auto file = env_->open(tmp.program("AGAIN.TXT"), Access::Read, mode, why);
    ASSERT_NE(file, nullptr);
    std::vector<std::pair<long long, std::string>> reads;
    std::vector<char> buf(70001);
    for (;;) {
      // Taken before the read, so that it is the position where the stored block starts.
      const long long at = file->tell();
      const std::size_t got = file->read(buf.data(), buf.size());
      if (got == 0) break;
      reads.emplace_back(at, std::string(buf.data(), got));
    }
    ASSERT_GT(reads.size(), 1u);
    // Last block first: the first seek starts from the end of the file, and each later one goes
    // back past the block just read.
    for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
      ASSERT_TRUE(file->seek(it->first));
      const std::size_t got = file->read(buf.data(), buf.size());
      EXPECT_EQ(std::string(buf.data(), got), it->second) << "from " << it->first;
    }
  }
}

}  // namespace
}  // namespace vx::test
