// The frame of the published list: header line, inserted texts, closing.
#include "run/list_frame.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/fatal.h"
#include "core/run_context.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::TempDir;

// Passes two zero bytes through the running CRC, the step that turns it into the number printed in
// the header. The running value stays unfinished so that later bytes can still be added to it.
std::uint16_t finished(std::uint16_t crc) { return crc16_step(0, crc16_step(0, crc)); }

class ListFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.mkdir("MASTER");
    dir.mkdir("OUT");
    run.cfg.master_dir = dir.program("MASTER");
    run.cfg.output_dir = dir.program("OUT");
    run.cfg.outfile_name = "NODELIST";
  }

  // Inserts the text file given as its bytes; returns what was written.
  std::string insert(const std::string& bytes, const char* year, int* count = nullptr) {
    dir.write("MASTER/TEXT.TXT", bytes);
    MemoryStream out;
    std::uint16_t crc = 0;
    const std::string name = "TEXT.TXT";
    int n = insert_text_file(run, out, &name, year, crc);
    if (count) *count = n;
    // The CRC has to cover the bytes as written, with the ";S " prefix and CR LF, not the bytes of
    // the input text.
    EXPECT_EQ(crc, crc16_bytes(out.data().data(), out.data().size(), 0)) << "CRC over what was written";
    return out.data();
  }

  // Sets the header text by hand, so the closing tests do not depend on build_header_text. A
  // failed ASSERT_TRUE leaves only this helper; the test that called it goes on.
  void open_list() {
    run.st.list_path = dir.program("OUT") + "\\NODELIST.$$$";
    ASSERT_TRUE(run.st.list_file.open_named(*env, run.st.list_path, StreamMode::Binary).ok());
    run.st.header_text = ";A Host Nodelist for Friday, March 17, 2000 -- Day number 077 : ";
    write_list_header(run);
  }

  // Writes segment lines as the source processing does, feeding the CRC.
  void write_lines(const std::string& text) {
    EXPECT_TRUE(run.st.list_out()->write(text.data(), text.size()));
    // Nothing in the stream keeps the CRC, so each write must be followed by this step, starting
    // from the value so far.
    run.st.list_crc = crc16_bytes(text.data(), text.size(), run.st.list_crc);
  }

  std::string list_file() { return dir.read("OUT/NODELIST.$$$"); }

  TempDir dir;
  std::unique_ptr<Env> env = make_posix_env();
  // Built from *env, so env has to be declared before it. The vx:: is needed because testing::Test
  // has a member named Run that would be found first.
  vx::Run run{*env};
};

TEST_F(ListFrameTest, InsertedLinesBecomeCommentLines) {
  struct Case {
    const char* what;
    std::string text;
    const char* year;
    std::string expected;
  };
  // A null year stands for a text inserted without one. In the end-of-file case the escape \x1A
  // stops before "two" because t is no hex digit.
  const Case cases[] = {
      {"year over the first marks only", "Copyright #### and ####\n", "2000",
       ";S Copyright 2000 and ####\r\n"},
      {"no year: marks stay", "Copyright ####\n", nullptr, ";S Copyright ####\r\n"},
      {"marks at the line's end", "(c) ####\n", "1999", ";S (c) 1999\r\n"},
      {"empty line", "\n", nullptr, ";S\r\n"},
      {"error comment loses its E", ";Error list\n", nullptr, ";Srror list\r\n"},
      {"plain E comment", ";E\n", nullptr, ";S\r\n"},
      {"other comments unchanged", ";A header\n;U text\n", nullptr, ";A header\r\n;U text\r\n"},
      {"trailing white space", "text \t  \n", nullptr, ";S text\r\n"},
      {"CR LF input", "one\r\ntwo\r\n", nullptr, ";S one\r\n;S two\r\n"},
      {"last line without line end", "one\ntwo", nullptr, ";S one\r\n;S two\r\n"},
      {"end-of-file byte ends the text", "one\n\x1Atwo\n", nullptr, ";S one\r\n"},
      {"text starting with E is not an error comment", "Every node\n", nullptr,
       ";S Every node\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(insert(c.text, c.year), c.expected) << c.what;
  }
}

// The single input line has 156 + 52 characters. The first 156 make one output line; the remainder
// is then treated as a line of its own, so its leading ";E" becomes ";S" and the count is 2.
TEST_F(ListFrameTest, LongLineIsTakenInPieces) {
  const std::string first(156, 'x');
  const std::string rest = ";E" + std::string(50, 'y');
  int count = 0;
  std::string written = insert(first + rest + "\n", nullptr, &count);
  EXPECT_EQ(written, ";S " + first + "\r\n" + ";S" + std::string(50, 'y') + "\r\n");
  EXPECT_EQ(count, 2);
}

TEST_F(ListFrameTest, CountsLinesAndSkipsMissingTexts) {
  int count = -1;
  insert("a\n\nb\n", nullptr, &count);
  EXPECT_EQ(count, 3);

  MemoryStream out;
  // Starts at 77 rather than 0, so that a CRC wrongly reset for a missing text would show.
  std::uint16_t crc = 77;
  const std::string missing = "NONE.TXT";
  EXPECT_EQ(insert_text_file(run, out, &missing, "2000", crc), 0);
  EXPECT_EQ(insert_text_file(run, out, nullptr, "2000", crc), 0);
  EXPECT_EQ(out.data(), "");
  EXPECT_EQ(crc, 77);
}

TEST_F(ListFrameTest, WriteErrorEndsTheRun) {
  dir.write("MASTER/TEXT.TXT", "line\n");
  // A list whose writes fail, as on a full disk.
  test::FaultEnv full(make_posix_env());
  // Only the list is opened through this environment. The text is still read through the fixture's
  // own, so the failure can come from the output alone.
  full.fail_matching(test::fault_on(test::FaultOp::Write), ENOSPC);
  Status why;
  std::unique_ptr<Stream> list = full.open(dir.program("OUT") + "\\NODELIST.$$$", Access::Write, StreamMode::Binary, why);
  ASSERT_TRUE(list);
  Stream& out = *list;
  std::uint16_t crc = 0;
  const std::string name = "TEXT.TXT";
  try {
    insert_text_file(run, out, &name, nullptr, crc);
    FAIL() << "write error not reported";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    // The message carries outfile_name, not the path of the staged NODELIST.$$$ that was being
    // written.
    EXPECT_EQ(abort.message, "Write error on \"NODELIST\"");
  }
}

TEST_F(ListFrameTest, HeaderNamesTheListAndThePublicationDate) {
  run.st.publication.wday = 5;
  // Months count from 0, so 2 gives March; weekday 5 gives Friday.
  run.st.publication.mon = 2;
  run.st.publication.mday = 17;
  run.st.year_text = "2000";
  // Only the first entry, 077, appears in the header.
  run.st.day_numbers = {"077", "070", "063", "056"};
  run.cfg.make_kind = 3;
  build_header_text(run);
  EXPECT_EQ(run.st.header_text, ";A Host Nodelist for Friday, March 17, 2000 -- Day number 077 : ");
  // With net_name still empty, kind 5 puts no word before "Nodelist", and the blanks on both sides
  // remain, hence the two spaces.
  run.cfg.make_kind = 5;
  build_header_text(run);
  EXPECT_EQ(run.st.header_text, ";A  Nodelist for Friday, March 17, 2000 -- Day number 077 : ");
  run.cfg.make_kind = 0;
  run.cfg.net_name = "Vornet";
  build_header_text(run);
  EXPECT_EQ(run.st.header_text, ";A Vornet Nodelist for Friday, March 17, 2000 -- Day number 077 : ");
}

// Two zero bytes leave a CRC of 0 at 0, so the header shows 00000. The closing \x1A is not counted
// in it.
TEST_F(ListFrameTest, EmptyListHasTheCrcOfNoBytes) {
  open_list();
  close_list(run);
  EXPECT_FALSE(run.st.list_file.is_open());
  EXPECT_EQ(list_file(), run.st.header_text + "00000\r\n\x1A");
}

TEST_F(ListFrameTest, HeaderIsRewrittenInPlaceWithTheFinalCrc) {
  open_list();
  write_lines("abc");
  close_list(run);
  const std::string file = list_file();
  // 40406 is the finished CRC of "abc". Five digits hold any 16-bit value up to 65535, so the
  // number can be overwritten without moving the lines after it.
  const std::string header = run.st.header_text + "40406\r\n";
  EXPECT_EQ(file, header + "abc\x1A");
  EXPECT_EQ(file.find("\r\n") + 2, header.size()) << "first line keeps its length";
}

// The epilog's lines go into the CRC like any others, so it can only be finished after they are
// written. The #### stays, as in a text inserted without a year.
TEST_F(ListFrameTest, EpilogClosesTheListAndItsMarksStay) {
  dir.write("MASTER/EPILOG.TXT", "End of list ####\n");
  open_list();
  write_lines("1,1,A,B,C,D,9600\r\n");
  close_list(run);
  const std::string body = "1,1,A,B,C,D,9600\r\n;S End of list ####\r\n";
  char crc[8];
  std::snprintf(crc, sizeof crc, "%05u", finished(crc16_bytes(body.data(), body.size(), 0)));
  EXPECT_EQ(list_file(), run.st.header_text + crc + "\r\n" + body + "\x1A");
}

TEST_F(ListFrameTest, RejectedSegmentLeavesNothingBehindTheEndOfFileByte) {
  open_list();
  write_lines("Host,1,A,B,C,D,9600\r\n");
  // A segment that is rejected is taken back by seeking to where it began.
  const long long segment = run.st.list_out()->tell();
  // The CRC must go back together with the position; otherwise the header's number would still
  // cover the lines taken back.
  const std::uint16_t crc = run.st.list_crc;
  write_lines(std::string(500, 'X') + "\r\n");
  ASSERT_TRUE(run.st.list_out()->seek(segment));
  run.st.list_crc = crc;
  // These 17 bytes overwrite the start of the 502 rejected ones, leaving 485 beyond them. Closing
  // has to cut the file after \x1A, which the comparison of the whole file checks.
  write_lines(",2,E,F,G,H,9600\r\n");
  close_list(run);
  const std::string body = "Host,1,A,B,C,D,9600\r\n,2,E,F,G,H,9600\r\n";
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", finished(crc16_bytes(body.data(), body.size(), 0)));
  EXPECT_EQ(list_file(), run.st.header_text + digits + "\r\n" + body + "\x1A");
}

}  // namespace
}  // namespace vx
