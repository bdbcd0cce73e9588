// Processing source files: what reaches the list, the merge output, the
// console, the comments log and the message, and what a rejection takes back.
#include "nodelist/source.h"

#include <map>
#include <memory>
#include <string>

#include "nodelist_fixture.h"
#include "core/crc16.h"
#include "platform/file_stream.h"
#include "support/temp_dir.h"
#include "run/run_abort.h"

namespace vx {
namespace {

class SourceTest : public test::NodelistTest {
 protected:
  void SetUp() override { run.st.current_file_name = "NET100.123"; }

  Severity process(const std::string& text, int level, int own) {
    input = std::make_unique<MemoryStream>(StreamMode::Text, text);
    return process_into_run(level, own, *input,
                            {with_list ? &list : nullptr, with_comments ? &comments : nullptr, &merge,
                             with_message ? &message : nullptr, crc});
  }

  // The file processed as the run processes one, its count taken into the run.
  Severity process_into_run(int level, int own, Stream& from, const SourceOutputs& outputs) {
    options.detailed = run.summary.detailed;
    options.place = run.summary.place;
    const SourceResult result = or_abort(
        process_source(run.env, run.cfg, run.hierarchy, {run.st.shown_file(), level, own}, from, outputs, options));
    count_source(result, run.summary, run.st);
    return result.severity;
  }

  std::uint16_t list_crc() const { return crc16_bytes(list.data().data(), list.data().size(), 0); }

  std::unique_ptr<MemoryStream> input;
  MemoryStream list;
  MemoryStream merge;
  MemoryStream message;
  MemoryStream comments;
  std::uint16_t crc = 0;
  SourceOptions options;
  bool with_list = true;
  bool with_comments = false;
  bool with_message = true;
};

TEST_F(SourceTest, AcceptedNetworkFile) {
  const Severity severity = process(
      "; Net 100 segment\n"
      "Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\n"
      ",1,Node One,Here,Op One,1-234-567-891,2400\n"
      "\n"
      "Hub,10,Hub Ten,There,Op,1-234-567-892,9600,XA\n"
      ",11,N,L,O,1-234-567-893,9600\n",
      ENTRY_HOST, 100);
  EXPECT_EQ(severity, Severity::kNone);
  const std::string lines =
      "Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\r\n"
      ",1,Node_One,Here,Op_One,1-234-567-891,2400,\r\n"
      "Hub,10,Hub_Ten,There,Op,1-234-567-892,9600,XA\r\n"
      ",11,N,L,O,1-234-567-893,9600,\r\n";
  EXPECT_EQ(list.data(), ";\r\n" + lines);
  EXPECT_EQ(merge.data(), lines + ";\r\n");
  EXPECT_EQ(crc, list_crc());
  EXPECT_EQ(run.st.output_accepted, 1);
  EXPECT_FALSE(input->is_open());
  EXPECT_EQ(message.data(), " and processed without error.\r\n");
  EXPECT_EQ(out.data(), "");
}

// A byte-order mark in front of a segment (as many editors write one) is no
// part of its first line and never reaches the list; one in front of a later
// line is that line's first bytes, and the line is refused.
// What a file adds to the run's count comes back with its severity: an
// accepted file's entries, lines refused and place; nothing of a rejected
// one, whose place stays where the count stood.
TEST_F(SourceTest, ResultCountsOnlyWhatAnAcceptedFileAdds) {
  auto take = [&](const std::string& text, int net) {
    MemoryStream from(StreamMode::Text, text);
    return or_abort(process_source(run.env, run.cfg, run.hierarchy, {run.st.shown_file(), ENTRY_HOST, net}, from,
                                   {&list, nullptr, nullptr, nullptr, crc}, options));
  };
  options.detailed = true;
  options.place = {1, 50};
  const SourceResult accepted =
      take("Host,100,N,L,O,1-2-3,300,CM\n,1,N,L,O,1-2-3,300,CM\n,2,N,L,O,1-2,300\n", 100);
  EXPECT_EQ(accepted.severity, Severity::kRefused);
  EXPECT_EQ(accepted.accepted.total, 2);
  EXPECT_EQ(accepted.accepted.by_kind[ENTRY_HOST], 1);
  EXPECT_EQ(accepted.accepted.by_kind[ENTRY_NODE], 1);
  EXPECT_EQ(accepted.accepted.by_net, (std::map<std::pair<int, int>, int>{{{1, 100}, 2}}));
  EXPECT_EQ(accepted.accepted.flags.at("CM"), 2);
  EXPECT_EQ(accepted.refused, 1);
  EXPECT_EQ(accepted.place.zone, 1);
  EXPECT_EQ(accepted.place.net, 100);
  EXPECT_TRUE(accepted.listed);

  options.place = accepted.place;
  const SourceResult rejected = take("Host,200,N,L,O,1-2-3,300\n,1,N,L,O,1-2,300\nHost,201,N,L,O,1-2-3,300\n", 200);
  EXPECT_EQ(rejected.severity, Severity::kRejected);
  EXPECT_EQ(rejected.accepted.total, 0);
  EXPECT_TRUE(rejected.accepted.by_net.empty());
  EXPECT_EQ(rejected.refused, 0);
  EXPECT_EQ(rejected.place.net, 100);
  EXPECT_FALSE(rejected.listed);

  // Folded into the run: the accepted file's count, the list marked as
  // holding an accepted file.
  count_source(accepted, run.summary, run.st);
  count_source(rejected, run.summary, run.st);
  EXPECT_EQ(run.summary.accepted.total, 2);
  EXPECT_EQ(run.summary.entries_refused, 1);
  EXPECT_EQ(run.summary.place.net, 100);
  EXPECT_TRUE(run.st.output_accepted);
}

TEST_F(SourceTest, ByteOrderMarkInFrontOfTheSegmentIsSkipped) {
  const Severity severity = process(
      "\xEF\xBB\xBFHost,100,Net_100,Somewhere,Op,1-234-567-890,9600\n"
      ",1,One,Here,Op,1-234-567-891,2400\n"
      "\xEF\xBB\xBF,2,Two,Here,Op,1-234-567-892,2400\n",
      ENTRY_HOST, 100);
  EXPECT_EQ(severity, Severity::kRefused) << out.data();
  const std::string& published = list.data();
  EXPECT_EQ(published.rfind(";\r\nHost,100,Net_100,Somewhere,Op,1-234-567-890,9600,\r\n"
                            ",1,One,Here,Op,1-234-567-891,2400,\r\n;E ", 0), 0u)
      << published;
  EXPECT_EQ(published.find("\r\n,2,Two"), std::string::npos) << published;
  EXPECT_EQ(crc, list_crc());
}

// Also in front of a comment line that opens the segment.
TEST_F(SourceTest, ByteOrderMarkInFrontOfAFirstCommentIsSkipped) {
  with_comments = true;
  EXPECT_EQ(process("\xEF\xBB\xBF;S Net 100\nHost,100,Net_100,Somewhere,Op,1-234-567-890,9600\n", ENTRY_HOST, 100), Severity::kNone);
  EXPECT_EQ(comments.data(), "\nComments from NET100.123:\n\n;S Net 100\n");
  EXPECT_EQ(list.data(), ";\r\nHost,100,Net_100,Somewhere,Op,1-234-567-890,9600,\r\n");
}

TEST_F(SourceTest, ErrorsDropLinesAndAreReportedThreeWays) {
  const Severity severity = process(
      "Host,100,N,L,O,1-2-3,300\n"
      ",1,N,L,O,1-2,300\n"
      ",2,N,L,O,1-2-3,300\n"
      "Bogus,3\n",
      ENTRY_HOST, 100);
  EXPECT_EQ(severity, Severity::kRefused);
  EXPECT_EQ(list.data(),
            ";\r\n"
            "Host,100,N,L,O,1-2-3,300,\r\n"
            ";E ,1,N,L,O,1-2,300,\r\n"
            ";E  -- Phone number \"1-2\" has fewer than 3 parts\r\n"
            ",2,N,L,O,1-2-3,300,\r\n"
            ";E BOGUS,3,,,,,,\r\n"
            ";E  -- Invalid keyword -- \"BOGUS\"\r\n");
  EXPECT_EQ(crc, list_crc());
  EXPECT_EQ(merge.data(), "Host,100,N,L,O,1-2-3,300,\r\n,2,N,L,O,1-2-3,300,\r\n;\r\n");
  EXPECT_EQ(out.data(),
            ",1,N,L,O,1-2,300,\n"
            "NET100.123 -- Phone number \"1-2\" has fewer than 3 parts\n"
            "BOGUS,3,,,,,,\n"
            "NET100.123 -- Invalid keyword -- \"BOGUS\"\n");
  EXPECT_EQ(message.data(),
            ".  Please correct the following errors and resubmit.\r\n\r\n"
            ",1,N,L,O,1-2,300,\r\n"
            " -- Phone number \"1-2\" has fewer than 3 parts\r\n\r\n"
            "BOGUS,3,,,,,,\r\n"
            " -- Invalid keyword -- \"BOGUS\"\r\n\r\n");
  EXPECT_EQ(run.st.output_accepted, 1);
}

TEST_F(SourceTest, ErrorInFirstStatementRejectsTheFile) {
  EXPECT_EQ(process("; comment\nHost,100,N,L,O,1-2,300\n,1,N,L,O,1-2-3,300\n", ENTRY_HOST, 100), Severity::kRejected);
  EXPECT_EQ(out.data(),
            "HOST,100,N,L,O,1-2,300,\n"  // the keyword as split, not published
            "NET100.123 -- Phone number \"1-2\" has fewer than 3 parts\n"
            "Fatal error(s) caused file \"NET100.123\" to be rejected\r\n");
  EXPECT_EQ(message.data(),
            ".  Please correct the following errors and resubmit.\r\n\r\n"
            "HOST,100,N,L,O,1-2,300,\r\n"
            " -- Phone number \"1-2\" has fewer than 3 parts\r\n\r\n"
            "Fatal error(s) caused file \"NET100.123\" to be rejected\r\n");
  EXPECT_EQ(run.st.output_accepted, 0);
}

TEST_F(SourceTest, RejectedFileLeavesNoTrace) {
  // What earlier files wrote.
  EXPECT_TRUE(list.puts("Zone,1,Z,L,O,1-2-3,300,\r\n"));
  EXPECT_TRUE(merge.puts("Zone,1,Z,L,O,1-2-3,300,\r\n"));
  crc = 0x1234;
  EXPECT_EQ(process("Region,10,N,L,O,1-2-3,300\nHost,100,N,L,O,1-2-3,300\n", ENTRY_REGION, 10), Severity::kNone);
  const std::string list_before = list.data();
  const std::string merge_before = merge.data();
  const std::uint16_t crc_before = crc;
  run.st.output_accepted = 0;

  // A network file that records its numbers and writes lines, then turns
  // out to hold a second Host statement.
  const std::string net200 =
      "Host,200,N,L,O,1-2-3,300\n"
      ",1,A long name for a node,Somewhere far away,An operator,1-2-3,300,CM,XA,V34\n"
      ",2,N,L,O,1-2,300\n"
      ";E an error comment\n";
  EXPECT_EQ(process(net200 + "Host,201,N,L,O,1-2-3,300\n", ENTRY_HOST, 200), Severity::kRejected);
  EXPECT_EQ(list.data(), list_before);
  EXPECT_EQ(list.tell(), static_cast<long long>(list_before.size()));
  EXPECT_EQ(merge.data(), merge_before);
  EXPECT_EQ(crc, crc_before);
  EXPECT_EQ(run.st.output_accepted, 0);

  // Its numbers are forgotten: net 200 and its node 1 may come again.
  message.take();
  EXPECT_EQ(process(net200, ENTRY_HOST, 200), Severity::kRefused);
  EXPECT_EQ(list.data(), list_before +
                             ";\r\nHost,200,N,L,O,1-2-3,300,\r\n"
                             ",1,A_long_name_for_a_node,Somewhere_far_away,An_operator,1-2-3,300,CM,XA,V34\r\n"
                             ";E ,2,N,L,O,1-2,300,\r\n"
                             ";E  -- Phone number \"1-2\" has fewer than 3 parts\r\n"
                             ";E an error comment\r\n");
  EXPECT_EQ(crc, crc16_bytes(list.data().data() + list_before.size(),
                             list.data().size() - list_before.size(), crc_before));

  // The region's own net stays taken.
  EXPECT_EQ(process("Host,100,N,L,O,1-2-3,300\n", ENTRY_HOST, 100), Severity::kRejected);
  EXPECT_NE(out.data().find("NET100.123 -- Duplicate Region or Network number -- \"100\"\n"),
            std::string::npos);
}

// A list in a file takes its CRC over the blocks it writes: through files
// accepted, accepted with errors and rejected (taken back), across many
// blocks, the CRC is that of the file's bytes.
TEST_F(SourceTest, ListFileTakesItsCrcOverItsBlocks) {
  test::TempDir dir;
  Status why;
  std::unique_ptr<Stream> file =
      platform::open_file_stream(dir.host("LIST.TXT"), Access::Write, StreamMode::Binary, cpu, why);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->puts("Zone,1,Z,L,O,1-2-3,300,\r\n"));
  crc = crc16_text("Zone,1,Z,L,O,1-2-3,300,\r\n", 0);
  const Severity expected[] = {Severity::kNone, Severity::kNone,     Severity::kRefused,
                               Severity::kNone, Severity::kRejected, Severity::kNone};
  for (int net = 100; net < 106; ++net) {
    std::string text = "Host," + std::to_string(net) + ",N,L,O,1-2-3,300\n";
    for (int node = 1; node <= 8000; ++node)
      text += "," + std::to_string(node) + ",Node " + std::to_string(node) + ",Town,Op,1-2-3,9600,CM,XA\n";
    if (net == 102) text += ",7,N,L,O,1-2,300\n";          // refused: accepted with errors
    if (net == 104) text += "Host,999,N,L,O,1-2-3,300\n";  // rejected, taken back
    input = std::make_unique<MemoryStream>(StreamMode::Text, text);
    EXPECT_EQ(process_into_run(ENTRY_HOST, net, *input, {file.get(), nullptr, nullptr, nullptr, crc}),
              expected[net - 100])
        << net;
    // Nothing of the rejected file stays, and the CRC is the file's so far.
    ASSERT_TRUE(file->flush());
    const std::string bytes = dir.read("LIST.TXT");
    ASSERT_EQ(static_cast<long long>(bytes.size()), file->tell()) << net;
    EXPECT_EQ(crc, crc16_bytes(bytes.data(), bytes.size(), 0)) << net;
  }
  ASSERT_TRUE(file->close());
  // Each file fills the buffer more than twice.
  EXPECT_GT(dir.read("LIST.TXT").size(), 10 * platform::FileStream::BUFFER_SIZE);
}

// A kind of stream that has no tap of its own (the fault-injecting one of
// the tests, say) gives the CRC its writes as they are made: the same CRC.
TEST_F(SourceTest, ListStreamWithoutItsOwnTapTakesTheSameCrc) {
  class PlainStream final : public Stream {
   public:
    int getc() override { return -1; }
    long long tell() override { return static_cast<long long>(bytes.size()); }
    bool is_open() const override { return true; }
    bool error() const override { return false; }
    std::string bytes;

   protected:
    bool do_write(const char* data, std::size_t len) override {
      bytes.append(data, len);
      return true;
    }
    bool do_seek(long long pos) override { return pos == tell(); }
    bool do_truncate(long long pos) override { return pos == tell(); }
    bool do_flush() override { return true; }
    bool do_close() override { return true; }
  };
  PlainStream plain;
  input = std::make_unique<MemoryStream>(StreamMode::Text,
                                         "Host,100,N,L,O,1-2-3,300\n,1,N,L,O,1-2-3,300\n,2,N,L,O,1-2,300\n;E note\n");
  EXPECT_EQ(process_into_run(ENTRY_HOST, 100, *input, {&plain, nullptr, nullptr, nullptr, crc}), Severity::kRefused);
  EXPECT_NE(plain.bytes.find(";E  -- Phone number"), std::string::npos);
  EXPECT_EQ(crc, crc16_bytes(plain.bytes.data(), plain.bytes.size(), 0));
}

TEST_F(SourceTest, CommentLines) {
  with_comments = true;
  EXPECT_EQ(process("; head  \n;E before\n;\nHost,100,N,L,O,1-2-3,300\n;E after  \n;e lower\n"
                    ";A header\n;\n;Sother\n",
                    ENTRY_HOST, 100),
            Severity::kNone);
  EXPECT_EQ(list.data(), ";\r\nHost,100,N,L,O,1-2-3,300,\r\n;E after\r\n");
  EXPECT_EQ(crc, list_crc());
  EXPECT_EQ(merge.data(), "Host,100,N,L,O,1-2-3,300,\r\n;\r\n");
  EXPECT_EQ(comments.data(),
            "\nComments from NET100.123:\n\n"
            "; head\n;E before\n;E after\n;e lower\n;A header\n;Sother\n");

  // The heading is written for every file, with or without comments.
  run.st.current_file_name = "HUB5.123";
  EXPECT_EQ(process("Hub,5,N,L,O,1-2-3,300\n", ENTRY_HUB, 5), Severity::kNone);
  EXPECT_EQ(comments.data().substr(comments.data().size() - 26), "\nComments from HUB5.123:\n\n");
}

TEST_F(SourceTest, FileOfCommentsOnly) {
  EXPECT_EQ(process("; nothing to list\n;\n\n", ENTRY_HOST, 100), Severity::kNone);
  EXPECT_EQ(list.data(), ";\r\n");
  EXPECT_EQ(run.st.output_accepted, 1);
  EXPECT_EQ(message.data(), " and processed without error.\r\n");
}

TEST_F(SourceTest, SectionSeparators) {
  EXPECT_EQ(process("Zone,1,Z,L,O,1-2-3,300\n"
                    "Region,10,R,L,O,1-2-3,300\n"
                    "Host,100,H,L,O,1-2-3,300\n"
                    ",1,N,L,O,1-2-3,300\n"
                    "Zone,2,Z,L,O,1-2-3,300\n",
                    ENTRY_GLOBAL, 0),
            Severity::kNone);
  EXPECT_EQ(list.data(),
            ";\r\nZone,1,Z,L,O,1-2-3,300,\r\n"
            ";\r\nRegion,10,R,L,O,1-2-3,300,\r\n"
            ";\r\nHost,100,H,L,O,1-2-3,300,\r\n"
            ",1,N,L,O,1-2-3,300,\r\n"
            ";\r\nZone,2,Z,L,O,1-2-3,300,\r\n");
  EXPECT_EQ(merge.data(),
            "Zone,1,Z,L,O,1-2-3,300,\r\n"
            ";\r\nRegion,10,R,L,O,1-2-3,300,\r\n"
            ";\r\nHost,100,H,L,O,1-2-3,300,\r\n"
            ",1,N,L,O,1-2-3,300,\r\n"
            ";\r\nZone,2,Z,L,O,1-2-3,300,\r\n;\r\n");

  // Hub and node files open no section.
  list.take();
  merge.take();
  EXPECT_EQ(process("Hub,5,N,L,O,1-2-3,300\n", ENTRY_HUB, 5), Severity::kNone);
  EXPECT_EQ(list.data(), "Hub,5,N,L,O,1-2-3,300,\r\n");
  EXPECT_EQ(merge.data(), "Hub,5,N,L,O,1-2-3,300,\r\n");
}

TEST_F(SourceTest, CompositeListRecordsItsFirstZone) {
  EXPECT_EQ(process("Zone,1,Z,L,O,1-2-3,300\nRegion,10,R,L,O,1-2-3,300\nZone,1,Z,L,O,1-2-3,300\n",
                    ENTRY_GLOBAL, 0),
            Severity::kRejected);
  EXPECT_NE(out.data().find("NET100.123 -- Duplicate Zone number -- \"1\"\n"), std::string::npos);
  EXPECT_EQ(list.data(), "");
}

// A FILES line in a segment is a faulty line like any other (only the
// control file's data ends there, before the processing sees it).
TEST_F(SourceTest, FilesLineIsAFaultyLine) {
  EXPECT_EQ(process("Host,100,N,L,O,1-2-3,300\nFILES\n,1,N,L,O,1-2-3,300\n", ENTRY_HOST, 100), Severity::kRefused);
  EXPECT_FALSE(input->is_open());
  EXPECT_NE(out.data().find("NET100.123 -- Invalid keyword -- \"FILES\"\n"), std::string::npos) << out.data();
  EXPECT_NE(list.data().find(",1,N,L,O,1-2-3,300,\r\n"), std::string::npos) << "read on";
}

TEST_F(SourceTest, FilesLineAsFirstStatementRejectsTheData) {
  EXPECT_EQ(process("; own data\n\nFILES\nHost,100,N,L,O,1-2-3,300\n", ENTRY_HOST, 100), Severity::kRejected);
  EXPECT_FALSE(input->is_open());
  EXPECT_EQ(out.data(),
            "FILES,,,,,,,\nNET100.123 -- Invalid keyword -- \"FILES\"\n"
            "Host,100,N,L,O,1-2-3,300,\nNET100.123 -- Multiple \"Host\" statememts\n"
            "Fatal error(s) caused file \"NET100.123\" to be rejected\r\n");
}

// A fault sink learns each fault with the number of its line: counted from
// the input's first line, which for the control file's data is the line
// behind DATA.
TEST_F(SourceTest, FaultsCarryTheirLineNumbers) {
  FaultRecorder recorder("NET.CTL");
  options.faults = &recorder;
  options.first_line = 12;
  EXPECT_EQ(process("; own data\nHost,100,N,L,O,1-2-3,300\n\n,1,N,L,O,1-2,300\n" + std::string(1100, 'x') +
                        "\n,2,N,L,O,1-2-3,9601\n",
                    ENTRY_HOST, 100),
            Severity::kRefused);
  ASSERT_EQ(recorder.faults.size(), 3u);
  EXPECT_EQ(recorder.faults[0].line_number, 15);
  EXPECT_EQ(recorder.faults[0].line, ",1,N,L,O,1-2,300");
  EXPECT_EQ(recorder.faults[0].message, "Phone number \"1-2\" has fewer than 3 parts");
  EXPECT_EQ(recorder.faults[1].line_number, 16);
  EXPECT_EQ(recorder.faults[1].message, "Line longer than 1024 characters, refused whole");
  EXPECT_EQ(recorder.faults[2].line_number, 17);
  EXPECT_EQ(recorder.faults[2].message, "Invalid baud rate -- \"9601\"");
  EXPECT_EQ(recorder.faults[2].severity, Severity::kRefused);
}

// Entries published all the same are told of on the console as they come
// and at the end of the message, after the errors, with their echo; the
// fault sink takes them as warnings. A file rejected says nothing of them
// in its message.
TEST_F(SourceTest, WarningsComeAfterTheErrors) {
  FaultRecorder recorder("NET100.123");
  options.faults = &recorder;
  const std::string long_node = ",3,N,L,O,1-2-3,300," + std::string(141, 'F');
  const Severity severity = process("Host,100,N,L,O,1-2-3,300\n"
                               ",1,M\x81ller,L,O,1-2-3,300\n"
                               ",2,N,L,O,1-2,300\n" +
                                   long_node + "\n",
                               ENTRY_HOST, 100);
  EXPECT_EQ(severity, Severity::kRefused);
  const std::string high = "Characters above 127 in the system name are published as \"?\"";
  const std::string length = "Entry of 160 characters; older programs read 159 at most";
  EXPECT_EQ(out.data(), ",1,M?ller,L,O,1-2-3,300,\nNET100.123 -- Warning -- " + high +
                            "\n,2,N,L,O,1-2,300,\nNET100.123 -- Phone number \"1-2\" has fewer than 3 parts\n" +
                            long_node + "\nNET100.123 -- Warning -- " + length + "\n");
  EXPECT_EQ(message.data(),
            ".  Please correct the following errors and resubmit.\r\n\r\n"
            ",2,N,L,O,1-2,300,\r\n -- Phone number \"1-2\" has fewer than 3 parts\r\n\r\n"
            "\r\nPublished as they are, but please note:\r\n\r\n"
            ",1,M?ller,L,O,1-2-3,300,\r\n -- " + high + "\r\n\r\n" +
                long_node + "\r\n -- " + length + "\r\n\r\n");
  // The list is as it was: the entries in it, no comment about them.
  EXPECT_EQ(list.data().find(";E ,1"), std::string::npos) << list.data();
  EXPECT_NE(list.data().find("\r\n,1,M?ller,L,O,1-2-3,300,\r\n"), std::string::npos) << list.data();
  ASSERT_EQ(recorder.faults.size(), 3u);
  EXPECT_EQ(recorder.faults[0].line, ",1,M\x81ller,L,O,1-2-3,300");  // as read
  EXPECT_EQ(recorder.faults[0].severity, Severity::kNone);
  EXPECT_EQ(recorder.faults[2].message, length);
  EXPECT_EQ(recorder.faults[2].severity, Severity::kNone);

  // Only warnings: a receipt, and the warnings behind it.
  message.take();
  EXPECT_EQ(process("Host,101,N,L,O,1-2-3,300\n,1,\xe9,L,O,1-2-3,300\n", ENTRY_HOST, 101), Severity::kNone);
  EXPECT_EQ(message.data(), " and processed without error.\r\n\r\nPublished as they are, but please note:\r\n\r\n"
                            ",1,?,L,O,1-2-3,300,\r\n -- " + high + "\r\n\r\n");

  // Rejected: the message ends with the rejection.
  message.take();
  EXPECT_EQ(process("Host,999,N,L,O,1-2-3,300\n,1,\xe9,L,O,1-2-3,300\n", ENTRY_HOST, 102), Severity::kRejected);
  EXPECT_EQ(message.data().find("please note"), std::string::npos) << message.data();
}

// A node line of exactly n characters (its flags fill it up).
std::string node_line(std::size_t n, char fill = 'F') {
  std::string line = ",1,N,L,O,1-2-3,300,";
  line += std::string(n - line.size(), fill);
  return line;
}

// Entry lines are read whole up to 1,024 characters, with or without a line
// feed at the end of the file, and published whole.
TEST_F(SourceTest, LongLinesArePublishedWhole) {
  int net = 100;
  const std::string region = "Region,24,Regional_Coordinator_of_the_Northern_Lakes_and_Coast,"
                             "Lake_Town_and_Surrounding_Districts,Firstname_Lastname_J,"
                             "-Unpublished-,300,INA:rc24.example.net,IBN";
  for (const std::size_t n : {159u, 160u, 161u, 162u, 1023u, 1024u}) {
    for (const char* end : {"\n", ""}) {
      SCOPED_TRACE(std::to_string(n) + (*end ? " with line feed" : " at the end of the file"));
      list.take();
      merge.take();
      out.take();
      crc = 0;
      const std::string node = node_line(n);
      const std::string host = "Host," + std::to_string(++net) + ",N,L,O,1-2-3,300";
      EXPECT_EQ(process(host + "\n" + node + end, ENTRY_HOST, net), Severity::kNone);
      EXPECT_EQ(list.data(), ";\r\n" + host + ",\r\n" + node + "\r\n");
      EXPECT_EQ(merge.data(), host + ",\r\n" + node + "\r\n;\r\n");
      EXPECT_EQ(crc, list_crc());
      // Published, but with a word for its sender: older programs cut it.
      const std::string echo = n <= kEchoLength ? node : node.substr(0, kEchoLength) + "...";
      EXPECT_EQ(out.data(), n < 160 ? "" : echo + "\nNET100.123 -- Warning -- Entry of " + std::to_string(n) +
                                                " characters; older programs read 159 at most\n");
    }
  }
  // A Region line of today's lists, 162 characters long.
  run.cfg.unpublished_any = true;
  list.take();
  crc = 0;
  ASSERT_EQ(region.size(), 162u);
  EXPECT_EQ(process(region + "\n", ENTRY_REGION, 24), Severity::kNone);
  EXPECT_EQ(list.data(), ";\r\n" + region + "\r\n");
}

// A longer line is refused whole (nothing of it is published, its tail does
// not come back as a line of its own) and echoed cut to 200 characters.
TEST_F(SourceTest, TooLongLineIsRefusedWholeAndEchoedCut) {
  int net = 100;
  const std::string next = ",2,N,L,O,1-2-3,300";
  const std::string junk = "ACE," + std::string(50 * 1024, 'j') + ",ZONE,1,X,Y,Z,1-2-3,300";
  const std::string message_line = "Line longer than 1024 characters, refused whole";
  for (const std::string& bad : {node_line(1025), node_line(4000, ','), junk}) {
    SCOPED_TRACE(bad.size());
    list.take();
    merge.take();
    out.take();
    message.take();
    crc = 0;
    const std::string host = "Host," + std::to_string(++net) + ",N,L,O,1-2-3,300";
    EXPECT_EQ(process(host + "\n" + bad + "\n" + next + "\n", ENTRY_HOST, net), Severity::kRefused);
    const std::string echo = bad.substr(0, 200) + "...";
    EXPECT_EQ(list.data(), ";\r\n" + host + ",\r\n;E " + echo + "\r\n;E  -- " + message_line + "\r\n" + next +
                               ",\r\n");
    EXPECT_EQ(crc, list_crc());
    EXPECT_EQ(merge.data(), host + ",\r\n" + next + ",\r\n;\r\n");
    EXPECT_EQ(out.data(), echo + "\nNET100.123 -- " + message_line + "\n");
    EXPECT_EQ(message.data(), ".  Please correct the following errors and resubmit.\r\n\r\n" + echo + "\r\n -- " +
                                  message_line + "\r\n\r\n");
  }
}

// The echo of any faulty line is cut the same way; shorter ones are whole.
TEST_F(SourceTest, FaultyLineEchoIsCutAt200Characters) {
  int net = 100;
  for (const std::size_t n : {199u, 200u, 201u, 900u}) {
    SCOPED_TRACE(n);
    out.take();
    const std::string host = "Host," + std::to_string(++net) + ",N,L,O,1-2-3,300";
    std::string bad = node_line(n);
    bad.replace(bad.find("1-2-3"), 5, "1-2-X");
    EXPECT_EQ(process(host + "\n" + bad + "\n", ENTRY_HOST, net), Severity::kRefused);
    const std::string echo = n <= 200 ? bad : bad.substr(0, 200) + "...";
    EXPECT_EQ(out.data(), echo + "\nNET100.123 -- Invalid phone number -- \"1-2-X\"\n");
  }
}

// In place of the first statement a line too long to take rejects the file;
// a comment too long to take drops only itself.
TEST_F(SourceTest, TooLongFirstLineRejectsTheFile) {
  const std::string host = "Host,100,N,L,O,1-2-3,300";
  EXPECT_EQ(process("Host,100," + std::string(2000, 'N') + "\n,1,N,L,O,1-2-3,300\n", ENTRY_HOST, 100), Severity::kRejected);
  EXPECT_EQ(crc, 0);
  EXPECT_EQ(merge.data(), "");
  EXPECT_NE(out.data().find("Fatal error(s) caused file \"NET100.123\" to be rejected"), std::string::npos);
  // The file's numbers are forgotten: the same net can come again.
  list.take();
  merge.take();
  EXPECT_EQ(process(";" + std::string(3000, 'c') + "\n" + host + "\n", ENTRY_HOST, 100), Severity::kRefused);
  EXPECT_EQ(merge.data(), host + ",\r\n;\r\n");
}

TEST_F(SourceTest, CheckingRunWithoutListOrMessage) {
  with_list = false;
  with_message = false;
  EXPECT_EQ(process("Host,100,N,L,O,1-2-3,300\n,1,N,L,O,1-2,300\n", ENTRY_HOST, 100), Severity::kRefused);
  EXPECT_EQ(run.st.output_accepted, 0);
  EXPECT_EQ(crc, 0);
  EXPECT_EQ(out.data(), ",1,N,L,O,1-2,300,\nNET100.123 -- Phone number \"1-2\" has fewer than 3 parts\n");
  EXPECT_EQ(merge.data(), "Host,100,N,L,O,1-2-3,300,\r\n;\r\n");
}

TEST_F(SourceTest, ErrorEchoBeforeAnyEntryLine) {
  // The control-file reader reports a bad MAKE number this way.
  write_error(out, FaultEcho{}, "Invalid Network number -- \"None\"", "MAKE NETWORK", "\n", "\n");
  EXPECT_EQ(out.data(), "MAKE NETWORK\n -- Invalid Network number -- \"None\"\n");
}

}  // namespace
}  // namespace vx
