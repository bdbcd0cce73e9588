// The control file read once: where the own data behind DATA ends, what of
// it is kept for the source-file processing, and the numbers of the lines
// that follow.
#include "config/control_reader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "config/control_file.h"
#include "config/own_data_stream.h"
#include "core/entry_state.h"
#include "core/fatal.h"
#include "core/run_config.h"
#include "core/run_context.h"
#include "nodelist/entry_kind.h"
#include "nodelist/source.h"
#include "platform/env.h"
#include "platform/file_stream.h"
#include "platform/stream.h"
#include "support/temp_dir.h"
#include "run/run_abort.h"

namespace vx {
namespace {

// Reads a control file whose first line stands for the statements (DATA),
// then its data and table as a run does.
struct ReaderRest {
  std::string data;
  long first_line = 0;
  std::vector<ControlLine> table;
};

ReaderRest reader_rest(const std::string& behind_data, ControlEnd control_end = ControlEnd::kData) {
  MemoryStream control(StreamMode::Text, "DATA\n" + behind_data);
  ControlReader reader(control);
  std::string line;
  bool too_long = false;
  EXPECT_TRUE(reader.next_line(line, kControlLineMax, too_long));
  RunState st;
  EXPECT_TRUE(read_control_rest(st, reader, control_end).ok());
  return {st.own_data, st.own_data_line, st.table_lines};
}

TEST(ControlReader, DataEndsAtTheFirstFilesLineAfterItsFirstStatement) {
  struct Case {
    const char* name;
    std::string behind_data;
    std::string data;       // what the processing reads
    std::string table;      // the table lines, joined by '|'
  };
  const std::string host = "Host,1,N,L,O,1-2-3,300\n";
  const std::string long_files = "FILES" + std::string(1100, ' ') + "x";
  const Case cases[] = {
      {"upper case", host + "FILES\nHUB 5 H5\n", host, "HUB 5 H5"},
      {"any case, blanks before, more after", host + " \tFiles ; here\nHUB 5 H5\nHUB 6 H6\n", host,
       "HUB 5 H5|HUB 6 H6"},
      {"a word that begins with FILES", host + "FILESX,1,2\nHUB 5 H5", host, "HUB 5 H5"},
      {"FILE is no end", host + "FILE\nHUB 5 H5\n", host + "FILE\nHUB 5 H5\n", ""},
      {"nor is a comment", host + ";FILES\n", host + ";FILES\n", ""},
      // Where the first statement stands it is data (and faulty).
      {"first statement", ";A comment\n   \nFILES\nHost,1\nFILES\nHUB 5 H5\n", ";A comment\n   \nFILES\nHost,1\n",
       "HUB 5 H5"},
      {"first after a byte-order mark", "\xEF\xBB\xBF FILES\nFILES\n", "\xEF\xBB\xBF FILES\n", ""},
      // A line too long to take ends nothing, and stays too long to take.
      {"too long", host + long_files + "\nFILES\nHUB 5 H5\n",
       host + long_files.substr(0, kLineReadSize) + "\n", "HUB 5 H5"},
      {"a long comment first", ";" + std::string(1100, 'c') + "\nFILES\n",
       ";" + std::string(kLineReadSize - 1, 'c') + "\nFILES\n", ""},
      // The processing sees a line up to a NUL; one too long keeps its bytes.
      {"a NUL in a line", host + std::string("Hub,2\0FILES\nFILES\n", 18), host + "Hub,2\n", ""},
      {"a NUL in a line too long", host + std::string("X\0", 2) + std::string(1100, 'y') + "\nFILES\nHUB 5 H5\n",
       host + std::string("X\0", 2) + std::string(kLineReadSize - 2, 'y') + "\n", "HUB 5 H5"},
      {"no table", host, host, ""},
      {"last line without line feed", host + "Hub,2", host + "Hub,2\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReaderRest rest = reader_rest(c.behind_data);
    EXPECT_EQ(rest.data, c.data);
    EXPECT_EQ(rest.first_line, 2);
    std::string table;
    for (const ControlLine& line : rest.table) table += (table.empty() ? "" : "|") + line.text;
    EXPECT_EQ(table, c.table);
  }
}

TEST(ControlReader, TableLinesKeepTheirPlaces) {
  const ReaderRest rest = reader_rest("Host,1,N,L,O,1-2-3,300\n;S\n\nFILES\n\nHUB 5 H5\n" + std::string(1100, 'h') +
                                      "\nHUB 6 H6\n");
  ASSERT_EQ(rest.table.size(), 4u);
  const long numbers[] = {6, 7, 8, 9};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(rest.table[i].number, numbers[i]) << i;
  EXPECT_TRUE(rest.table[2].too_long);
  EXPECT_EQ(rest.table[2].text, std::string(kControlLineMax, 'h'));

  // Behind FILES the table begins at once; without either nothing is kept.
  const ReaderRest files = reader_rest("HUB 5 H5\n", ControlEnd::kFiles);
  ASSERT_EQ(files.table.size(), 1u);
  EXPECT_EQ(files.table[0].number, 2);
  EXPECT_EQ(files.data, "");
  const ReaderRest none = reader_rest("HUB 5 H5\n", ControlEnd::kEof);
  EXPECT_TRUE(none.table.empty());
}

// What the processing of some own data gives: list, console, severity, CRC.
std::string reader_processed(Stream& input) {
  MemoryStream out;
  MemoryStream err;
  std::unique_ptr<Env> env = make_posix_env(&out, &err);
  auto run = std::make_unique<vx::Run>(*env);
  run->st.current_file_name = "NET.CTL";
  MemoryStream list;
  std::uint16_t crc = 0;
  const Severity severity = or_abort(process_source(run->env, run->cfg, run->hierarchy, {run->st.shown_file(), ENTRY_HOST, 100},
                                                    input, {&list, nullptr, nullptr, nullptr, crc}))
                                .severity;
  return list.data() + "|" + out.data() + "|" + std::to_string(static_cast<int>(severity)) + "|" + std::to_string(crc);
}

// What follows DATA in the cases of data too large to hold: lines that
// could end the data, in every form.
std::vector<std::string> data_end_cases() {
  const std::string host = "Host,1,N,L,O,1-2-3,300\n";
  const std::string nodes = ",2,N,L,O,1-2-3,300\r\n,3,N,L,O,1-2-3,300\n";
  return {
      host + nodes + "FILES\nHUB 5 H5\n",
      host + nodes + " Files\nHUB 5 H5\n" + std::string(1100, 'h') + "\nHUB 6 H6",
      host + nodes + "\r\n\rFILES\r\nHUB 5 H5\r\n",
      host + nodes + "FILE\nFILESX\n",
      host + nodes + "Fido,4\nfiles\n",
      host + nodes + ";FILES\n\tFILE\n" + std::string(1100, 'F') + "\nFILES\nHUB 5 H5\n",
      host + nodes + std::string("F\0FILES\nFILES\n", 14),
      host + nodes + ",4,N\x1A\nFILES\nHUB 5 H5\n",
      host + nodes + ",4,N,L,O,1-2-3,300",
      "FILES\n" + nodes + "FILES\n",
      ";A\n\n" + nodes + "\vFILES\n",
  };
}

// Data too large to hold is found in the control file and read again from
// there: the same lines processed, the same table behind it with the same
// line numbers, whatever the lines that could end the data look like.
TEST(ControlReader, DataTooLargeToHoldIsReadAgainFromTheFile) {
  test::TempDir dir;
  int index = 0;
  for (const std::string& behind_data : data_end_cases()) {
    SCOPED_TRACE(index);
    const std::string text = "NAME X\nDATA\n" + behind_data;
    MemoryStream held_in(StreamMode::Text, text);
    ControlReader held_reader(held_in);
    OwnData held;
    std::string line;
    bool too_long = false;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(held_reader.next_line(line, kControlLineMax, too_long));
    const bool held_table = read_own_data(held_reader, held);
    ASSERT_FALSE(held.in_file);

    const std::string path = dir.host("C" + std::to_string(index++) + ".CTL");
    test::write_file(path, text);
    Status why;
    std::unique_ptr<Stream> file = platform::open_file_stream(path, Access::Read, StreamMode::Text, processor_level(), why);
    ASSERT_TRUE(file);
    ControlReader reader(*file);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(reader.next_line(line, kControlLineMax, too_long));
    // A stream of unknown size is held until it passes the limit; a file
    // larger than the limit is never held.
    MemoryStream unknown_size(StreamMode::Text, text);
    ControlReader unknown_reader(unknown_size);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(unknown_reader.next_line(line, kControlLineMax, too_long));
    OwnData unknown;
    EXPECT_EQ(read_own_data(unknown_reader, unknown, 0), held_table);
    EXPECT_EQ(unknown.in_file, !held.text.empty());
    OwnData data;
    EXPECT_EQ(read_own_data(reader, data, 0), held_table);
    EXPECT_TRUE(data.in_file);
    EXPECT_TRUE(data.text.empty());
    EXPECT_EQ(data.first_line, 3);
    EXPECT_EQ(reader.line_number(), held_reader.line_number());
    const std::vector<ControlLine> held_lines = read_table_lines(held_reader);
    const std::vector<ControlLine> lines = read_table_lines(reader);
    ASSERT_EQ(lines.size(), held_lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, held_lines[i].text);
      EXPECT_EQ(lines[i].number, held_lines[i].number);
    }

    MemoryStream held_data(StreamMode::Binary, held.text);
    ASSERT_TRUE(file->seek(data.start));
    StreamSection section(*file, data.end);
    EXPECT_EQ(reader_processed(section), reader_processed(held_data));
  }
}

// Data too large to hold read once, by its processing: the processing's
// reading gives the lines the data's reading through would give and ends
// where that ends it; the table guessed from the file's last bytes (any
// number of them), where the guess meets that end, is the table read line
// by line with the same numbers, and read again from behind the end it is
// that table wherever the guess fell.
TEST(ControlReader, DataReadOnceEndsWhereTheReadingThroughEndsIt) {
  test::TempDir dir;
  int index = 0;
  for (const std::string& behind_data : data_end_cases()) {
    SCOPED_TRACE(index);
    const std::string text = "NAME X\nDATA\n" + behind_data;
    const std::string path = dir.host("R" + std::to_string(index++) + ".CTL");
    test::write_file(path, text);
    // A reader behind the DATA line of its own open file.
    struct AtData {
      std::unique_ptr<Stream> file;
      std::unique_ptr<ControlReader> reader;
    };
    auto at_data = [&path] {
      Status opened;
      AtData at{platform::open_file_stream(path, Access::Read, StreamMode::Text, processor_level(), opened), nullptr};
      at.reader = std::make_unique<ControlReader>(*at.file);
      std::string line;
      bool too_long = false;
      for (int i = 0; i < 2; ++i) EXPECT_TRUE(at.reader->next_line(line, kControlLineMax, too_long));
      return at;
    };
    AtData through = at_data();
    OwnData exact;
    const bool exact_table = read_own_data(*through.reader, exact, 0);
    const long exact_end_line = through.reader->line_number();
    const std::vector<ControlLine> exact_lines =
        exact_table ? read_table_lines(*through.reader) : std::vector<ControlLine>{};
    ASSERT_TRUE(through.file->seek(exact.start));
    StreamSection section(*through.file, exact.end);
    const std::string expected = reader_processed(section);

    AtData once = at_data();
    OwnDataStream data(*once.file, 3);
    EXPECT_EQ(reader_processed(data), expected);
    data.read_to_end();
    EXPECT_EQ(data.end(), exact.end);
    EXPECT_EQ(data.line_number(), exact_end_line);
    ControlReader behind(*once.file, data.line_number());
    std::vector<ControlLine> lines = data.end() >= 0 ? read_table_lines(behind) : std::vector<ControlLine>{};
    ASSERT_EQ(lines.size(), exact_lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, exact_lines[i].text);
      EXPECT_EQ(lines[i].number, exact_lines[i].number);
    }

    const std::size_t data_size = text.size() - static_cast<std::size_t>(exact.start);
    int met = 0;  // the guesses that met the end
    for (std::size_t limit = 0; limit < data_size; ++limit) {
      SCOPED_TRACE(limit);
      AtData guess = at_data();
      OwnData guessed;
      const bool guessed_table = read_own_data_once(*guess.reader, guessed, limit);
      ASSERT_TRUE(guessed.end_guessed);
      EXPECT_EQ(guessed.start, exact.start);
      EXPECT_EQ(guessed.first_line, 3);
      if (guessed.end != exact.end) continue;
      ++met;
      EXPECT_EQ(guessed_table, exact_table);
      lines = guessed_table ? read_table_lines(*guess.reader) : std::vector<ControlLine>{};
      ASSERT_EQ(lines.size(), exact_lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, exact_lines[i].text);
        EXPECT_EQ(lines[i].number + exact_end_line - guessed.end_line, exact_lines[i].number);
      }
    }
    EXPECT_GT(met, 0);
    // Data no larger than the limit is read through as before.
    AtData small = at_data();
    OwnData held;
    EXPECT_EQ(read_own_data_once(*small.reader, held, data_size), exact_table);
    EXPECT_FALSE(held.end_guessed);
  }
}

// The data is processed as it was read: the processing's own reading of the
// control file would have given the same lines (CRs dropped, the text ended
// at the end-of-file byte).
TEST(ControlReader, DataIsTheTextAsRead) {
  const ReaderRest rest = reader_rest("Host,1,N,L,O,1-2-3,300\r\n,2,N,L,O,1-2-3,300\r\n\x1A,3,N\r\n");
  EXPECT_EQ(rest.data, "Host,1,N,L,O,1-2-3,300\n,2,N,L,O,1-2-3,300\n");
}

// Random own data, processed from the text kept in memory, gives what the
// processing gave when it read the control file itself: the same list, the
// same console lines, the same severity.
TEST(ControlReader, DataFromMemoryIsProcessedAsFromTheFile) {
  const std::string pieces[] = {"Host,100,N,L,O,1-2-3,300", ",1,N,L,O,1-2-3,300", ",2,N,L,O,1-2,300", ";S a comment",
                                ";E kept", "   ", "", std::string("Hub,5\0,junk", 11), "\r", "Zone,1",
                                std::string(600, 'z'), "Pvt,9,N,L,O,,300", "\t;", "files"};
  std::mt19937 random(22);
  for (int round = 0; round < 300; ++round) {
    std::string data = round % 7 == 0 ? "\xEF\xBB\xBF" : "";
    for (int n = static_cast<int>(random() % 12); n > 0; --n) {
      for (int k = static_cast<int>(random() % 3) + 1; k > 0; --k) data += pieces[random() % std::size(pieces)];
      if (random() % 9 != 0) data += "\n";
    }
    MemoryStream control(StreamMode::Text, data);
    ControlReader reader(control);
    OwnData kept;
    // Data that ends at a FILES line: the processing stopped there, the
    // reader stops there too (the cases above).
    if (read_own_data(reader, kept)) continue;

    std::string seen[2];
    Severity severity[2];
    for (int way = 0; way < 2; ++way) {
      MemoryStream out;
      MemoryStream err;
      std::unique_ptr<Env> env = make_posix_env(&out, &err);
      auto run = std::make_unique<vx::Run>(*env);
      run->st.current_file_name = "NET.CTL";
      MemoryStream input = way == 0 ? MemoryStream(StreamMode::Text, data) : MemoryStream(StreamMode::Binary, kept.text);
      MemoryStream list;
      std::uint16_t crc = 0;
      severity[way] = or_abort(process_source(run->env, run->cfg, run->hierarchy, {run->st.shown_file(), ENTRY_HOST, 100},
                                              input, {&list, nullptr, nullptr, nullptr, crc}))
                          .severity;
      seen[way] = list.data() + "|" + out.data() + "|" + std::to_string(crc);
    }
    ASSERT_EQ(severity[1], severity[0]) << round;
    ASSERT_EQ(seen[1], seen[0]) << round;
  }
}

}  // namespace
}  // namespace vx
