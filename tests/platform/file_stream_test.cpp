// File streams: text and binary reading and writing, gets() in pieces, and
// positions across the buffer's edges with reads and writes mixed.
#include "platform/file_stream.h"

#include <cstring>
#include <random>

#include "platform_fixture.h"
#include "support/cpu_levels.h"

namespace vx::test {
namespace {

constexpr std::size_t BUF = platform::FileStream::BUFFER_SIZE;

// Every test at every processor level (the scans of a read differ).
class FileStreamTest : public PlatformTest, public ::testing::WithParamInterface<CpuLevel> {
 protected:
  std::unique_ptr<Stream> open(const std::string& name, Access access, StreamMode mode) {
    if (env_ == nullptr) {
      ScopedEnvVar level("VORLIX_CPU", std::string(cpu_level_name(GetParam())));
      make_env();
    }
    Status why;
    return env_->open(tmp.program(name), access, mode, why);
  }

  // Every gets() of a stream, in order, with the position after each.
  static std::vector<std::pair<std::string, long long>> all_lines(Stream& s, int n) {
    std::vector<std::pair<std::string, long long>> lines;
    std::vector<char> buf(static_cast<std::size_t>(n));
    while (s.gets(buf.data(), n)) lines.emplace_back(buf.data(), s.tell());
    return lines;
  }

  // Text with lines of every length around the buffer size, CR LF, lone
  // CRs and LFs, ending in 0x1A and bytes after it.
  static std::string awkward_text(std::size_t size) {
    std::mt19937 rng(42);
    std::string s;
    bool long_done = false;
    while (s.size() < size) {
      std::size_t len = rng() % 300;
      if (rng() % 50 == 0) len = rng() % 5000;
      if (!long_done && s.size() > size / 2) {
        len = BUF + 4321;  // one line longer than the buffer
        long_done = true;
      }
      for (std::size_t i = 0; i < len; ++i) s += static_cast<char>('a' + rng() % 26);
      switch (rng() % 4) {
        case 0: s += "\n"; break;
        case 1: s += "\r"; break;
        default: s += "\r\n"; break;
      }
    }
    s += "last line without end";
    s += '\x1A';
    s += "after the end\r\n";
    return s;
  }
};
VX_AT_EVERY_LEVEL(FileStreamTest);

TEST_P(FileStreamTest, TextReadDropsCarriageReturnsAndEndsAt1A) {
  tmp.write("t.txt", std::string("one\r\ntwo\r\r\n\x1A", 12) + "hidden\r\n");
  auto s = open("T.TXT", Access::Read, StreamMode::Text);
  ASSERT_NE(s, nullptr);
  char buf[80];
  ASSERT_TRUE(s->gets(buf, sizeof buf));
  EXPECT_STREQ(buf, "one\n");
  EXPECT_EQ(s->tell(), 5);
  ASSERT_TRUE(s->gets(buf, sizeof buf));
  EXPECT_STREQ(buf, "two\n");
  EXPECT_FALSE(s->gets(buf, sizeof buf));
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(s->getc(), -1);
  EXPECT_EQ(s->tell(), 11);  // stays on the 0x1A byte

  auto b = open("T.TXT", Access::Read, StreamMode::Binary);
  std::string all;
  for (int c; (c = b->getc()) >= 0;) all += static_cast<char>(c);
  EXPECT_EQ(all, tmp.read("t.txt"));
}

TEST_P(FileStreamTest, GetsReturnsLongLinesInPieces) {
  tmp.write("p.txt", "abcdefghij\r\nk\r\n");
  auto s = open("P.TXT", Access::Read, StreamMode::Text);
  std::vector<std::string> pieces;
  for (const auto& [line, pos] : all_lines(*s, 4)) pieces.push_back(line);
  EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "ghi", "j\n", "k\n"}));
  // A size of 1 reads nothing.
  EXPECT_TRUE(s->seek(0));
  char one[1];
  EXPECT_FALSE(s->gets(one, 1));
}

// gets() and getc() of a file stream give what the plain character-by-character
// reading of the same bytes gives, line by line and position by position,
// with lines much longer than the buffer.
TEST_P(FileStreamTest, ReadingMatchesReferenceAcrossBufferEdges) {
  const std::string text = awkward_text(3 * BUF + 777);
  tmp.write("big.txt", text);
  for (StreamMode mode : {StreamMode::Text, StreamMode::Binary}) {
    for (int n : {160, 4096, 70000}) {
      SCOPED_TRACE(std::to_string(n) + (mode == StreamMode::Text ? " text" : " binary"));
      MemoryStream reference(mode, text);
      auto file = open("BIG.TXT", Access::Read, mode);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(all_lines(*file, n), all_lines(reference, n));
    }
    MemoryStream reference(mode, text);
    auto file = open("BIG.TXT", Access::Read, mode);
    std::string a, b;
    for (int c; (c = file->getc()) >= 0;) a += static_cast<char>(c);
    for (int c; (c = reference.getc()) >= 0;) b += static_cast<char>(c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(file->tell(), reference.tell());
  }
}

// The block and line readers that pass over or take many bytes at once give
// what gets() and getc() give: read() the bytes, get_raw_line() whole lines
// with their NULs, and skip_lines() passes over exactly the lines that do
// not begin with one of its characters; gets_length() tells each line's
// length.
TEST_P(FileStreamTest, BlockReadsRawLinesAndSkipsMatchTheReference) {
  std::string text = awkward_text(3 * BUF + 777);
  text.insert(BUF - 3, std::string("F\0nul\n\0\0\n", 10));
  tmp.write("blk.txt", text);
  for (StreamMode mode : {StreamMode::Text, StreamMode::Binary}) {
    SCOPED_TRACE(mode == StreamMode::Text ? "text" : "binary");
    for (std::size_t block : {std::size_t{1}, std::size_t{1000}, BUF + 5}) {
      MemoryStream reference(mode, text);
      std::string expected;
      for (int c; (c = reference.getc()) >= 0;) expected += static_cast<char>(c);
      auto file = open("BLK.TXT", Access::Read, mode);
      std::string got;
      std::vector<char> buf(block);
      for (std::size_t n; (n = file->read(buf.data(), block)) > 0;) got.append(buf.data(), n);
      EXPECT_EQ(got, expected) << block;
    }

    MemoryStream reference(mode, text);
    const auto lines = all_lines(reference, 70000);
    auto file = open("BLK.TXT", Access::Read, mode);
    std::size_t i = 0;
    for (;;) {
      const long passed = file->skip_lines(" F");
      for (long k = 0; k < passed; ++k, ++i) {
        ASSERT_LT(i, lines.size());
        EXPECT_TRUE(lines[i].first[0] != ' ' && lines[i].first[0] != 'F') << i;
      }
      std::vector<char> buf(70000);
      // The length told is that of the text up to a NUL in it.
      const long length = file->gets_length(buf.data(), 70000);
      if (length < 0) break;
      EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(buf.data())) << i;
      ASSERT_LT(i, lines.size());
      EXPECT_EQ(std::string(buf.data()), lines[i].first) << i;
      EXPECT_EQ(file->tell(), lines[i].second) << i;
      ++i;
    }
    EXPECT_EQ(i, lines.size());
  }

  auto raw = open("BLK.TXT", Access::Read, StreamMode::Binary);
  std::string joined;
  std::string line;
  int count = 0;
  while (get_raw_line(*raw, line)) {
    joined += line;
    ++count;
    if (joined.size() < text.size()) {
      EXPECT_EQ(line.back(), '\n') << count;
    }
  }
  EXPECT_EQ(joined, text);
}

TEST_P(FileStreamTest, TextWriteTurnsLineFeedsIntoCrLf) {
  auto s = open("OUT.TXT", Access::Write, StreamMode::Text);
  ASSERT_NE(s, nullptr);
  std::string big;
  for (int i = 0; i < 40000; ++i) big += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(s->puts("first\nsecond"));
  ASSERT_TRUE(s->putc('\n'));
  ASSERT_TRUE(s->puts(big));
  ASSERT_TRUE(s->printf("%d\n", 42));
  ASSERT_TRUE(s->close());
  MemoryStream reference(StreamMode::Text);
  EXPECT_TRUE(reference.puts("first\nsecond\n" + big + "42\n"));
  EXPECT_EQ(tmp.read("OUT.TXT"), reference.data());
  EXPECT_EQ(tmp.read("OUT.TXT").substr(0, 15), "first\r\nsecond\r\n");
}

TEST_P(FileStreamTest, BinaryWriteIsByteForByte) {
  std::string bytes;
  for (int i = 0; i < 3 * static_cast<int>(BUF) + 5; ++i) bytes += static_cast<char>(i * 7);
  auto s = open("BIN.DAT", Access::Write, StreamMode::Binary);
  ASSERT_TRUE(s->write(bytes.data(), 10));
  ASSERT_TRUE(s->write(bytes.data() + 10, bytes.size() - 10));
  EXPECT_EQ(s->tell(), static_cast<long long>(bytes.size()));
  ASSERT_TRUE(s->close());
  EXPECT_EQ(tmp.read("BIN.DAT"), bytes);
  EXPECT_FALSE(s->is_open());
  EXPECT_FALSE(s->write("x", 1));
}

// What a tap is given, in order.
class TapRecord final : public WriteTap {
 public:
  void take(const char* data, std::size_t len) override {
    bytes.append(data, len);
    ++blocks;
  }
  std::string bytes;
  int blocks = 0;
};

// A tap takes exactly the bytes written while it is set, as they stand in
// the file (text mode: CR LF), in blocks: writes small and larger than the
// buffer, room reserved and committed, a flush and a seek in between. Ended,
// it has every byte, and nothing written after reaches it.
TEST_P(FileStreamTest, TapTakesTheBytesWrittenInBlocks) {
  for (StreamMode mode : {StreamMode::Binary, StreamMode::Text}) {
    std::string line;
    for (int i = 0; i < 90; ++i) line += static_cast<char>('a' + i % 26);
    line += '\n';
    auto s = open("TAP.DAT", Access::Write, mode);
    ASSERT_TRUE(s->write("before\n", 7));
    TapRecord tap;
    s->set_tap(&tap);
    for (int i = 0; i < 4000; ++i) ASSERT_TRUE(s->write(line.data(), line.size()));
    ASSERT_TRUE(s->flush());
    const std::string big(BUF + 77, 'z');
    ASSERT_TRUE(s->write(big.data(), big.size()));
    if (char* room = s->reserve(5)) {
      std::memcpy(room, "12345", 5);
      s->commit(5);
    } else {
      ASSERT_TRUE(s->write("12345", 5));
    }
    const long long at = s->tell();
    ASSERT_TRUE(s->seek(at));
    ASSERT_TRUE(s->write("tail\n", 5));
    s->set_tap(nullptr);
    ASSERT_TRUE(s->write("after\n", 6));
    ASSERT_TRUE(s->close());
    const std::string file = tmp.read("TAP.DAT");
    const std::size_t first = mode == StreamMode::Text ? 8 : 7;
    const std::size_t last = mode == StreamMode::Text ? 7 : 6;
    ASSERT_GT(file.size(), first + last);
    EXPECT_TRUE(tap.bytes == file.substr(first, file.size() - first - last)) << static_cast<int>(mode);
    // Far fewer pieces than writes.
    EXPECT_LT(tap.blocks, 20);
  }
}

// A random mix of reads, writes, seeks and cuts on a ReadWrite file follows
// the same mix on a string in memory.
TEST_P(FileStreamTest, MixedReadWriteFollowsModel) {
  std::string initial(2 * BUF + 1234, '\0');
  for (std::size_t i = 0; i < initial.size(); ++i) initial[i] = static_cast<char>('A' + i % 23);
  tmp.write("rw.dat", initial);
  auto file = open("RW.DAT", Access::ReadWrite, StreamMode::Binary);
  ASSERT_NE(file, nullptr);
  MemoryStream model(StreamMode::Binary, initial);
  std::mt19937 rng(7);
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    switch (rng() % 5) {
      case 0: {  // read a run of characters
        int k = static_cast<int>(rng() % 3000);
        for (int i = 0; i < k; ++i) ASSERT_EQ(file->getc(), model.getc());
        break;
      }
      case 1: {  // write a run, sometimes larger than the buffer
        std::string w(rng() % 20 == 0 ? BUF + 10 : rng() % 2000, static_cast<char>('a' + step % 26));
        ASSERT_TRUE(file->write(w.data(), w.size()));
        EXPECT_TRUE(model.write(w.data(), w.size()));
        break;
      }
      case 2: {
        long long size = static_cast<long long>(model.data().size());
        long long pos = static_cast<long long>(rng() % static_cast<unsigned>(size + 1));
        ASSERT_TRUE(file->seek(pos));
        EXPECT_TRUE(model.seek(pos));
        break;
      }
      case 3: {  // read a line's worth
        char a[200], b[200];
        bool ra = file->gets(a, sizeof a);
        bool rb = model.gets(b, sizeof b);
        ASSERT_EQ(ra, rb);
        if (ra) {
          ASSERT_STREQ(a, b);
        }
        break;
      }
      default: {  // cut; the position stays, often beyond the new end
        if (rng() % 4 != 0) break;
        long long size = static_cast<long long>(model.data().size());
        long long pos = size - static_cast<long long>(rng() % 5000);
        if (pos < 0) pos = 0;
        ASSERT_TRUE(file->truncate(pos));
        EXPECT_TRUE(model.truncate(pos));
        if (rng() % 2 == 0) {
          ASSERT_TRUE(file->seek(pos));
          EXPECT_TRUE(model.seek(pos));
        }
        break;
      }
    }
    ASSERT_EQ(file->tell(), model.tell());
  }
  ASSERT_TRUE(file->close());
  EXPECT_EQ(tmp.read("rw.dat"), model.data());
}

TEST_P(FileStreamTest, WriteThenReadBackWithoutSeek) {
  tmp.write("wr.txt", "0123456789");
  auto s = open("WR.TXT", Access::ReadWrite, StreamMode::Binary);
  EXPECT_EQ(s->getc(), '0');
  EXPECT_EQ(s->getc(), '1');
  ASSERT_TRUE(s->puts("ab"));
  EXPECT_EQ(s->tell(), 4);
  EXPECT_EQ(s->getc(), '4');  // the write went out before this read
  // Cutting keeps the position; a seek brings it back inside.
  ASSERT_TRUE(s->truncate(3));
  EXPECT_EQ(s->tell(), 5);
  EXPECT_EQ(s->getc(), -1);
  ASSERT_TRUE(s->seek(0));
  char buf[20];
  ASSERT_TRUE(s->gets(buf, sizeof buf));
  EXPECT_STREQ(buf, "01a");
  ASSERT_TRUE(s->close());
  EXPECT_EQ(tmp.read("wr.txt"), "01a");
}

TEST_P(FileStreamTest, AccessModes) {
  tmp.write("ro.txt", "keep");
  tmp.mkdir("Dir");
  // Read: no writing.
  auto r = open("RO.TXT", Access::Read, StreamMode::Binary);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->write("x", 1));
  EXPECT_TRUE(r->error());
  r.reset();
  EXPECT_EQ(tmp.read("ro.txt"), "keep");
  // ReadWrite opens only what exists; Write creates and truncates.
  EXPECT_EQ(open("NEW.TXT", Access::ReadWrite, StreamMode::Binary), nullptr);
  auto w = open("RO.TXT", Access::Write, StreamMode::Binary);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->getc(), -1);
  w.reset();
  EXPECT_EQ(tmp.read("ro.txt"), "");
  // Never a directory.
  for (Access a : {Access::Read, Access::Write, Access::ReadWrite}) {
    EXPECT_EQ(open("DIR", a, StreamMode::Binary), nullptr);
  }
}

TEST_P(FileStreamTest, FailedWriteIsReported) {
  Status why;
  auto s = make_env().open("/dev/full", Access::Write, StreamMode::Binary, why);
  if (s == nullptr) GTEST_SKIP() << "no /dev/full";
  EXPECT_TRUE(s->puts("buffered"));  // still in the buffer
  EXPECT_FALSE(s->flush());
  EXPECT_TRUE(s->error());
  EXPECT_FALSE(s->close());
}

}  // namespace
}  // namespace vx::test
