#include "run/list_frame.h"
#include "fileutil/shown_path.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "fileutil/paths.h"
#include "core/text_numbers.h"
#include "core/entry_look.h"
#include "core/day_numbers.h"
#include "core/fatal.h"
#include "core/run_context.h"
#include "run/run_abort.h"

namespace vx {

namespace {

constexpr unsigned char kEndOfFile = 26;
// An inserted text is read at most this many characters at a time; a longer
// line is taken in pieces.
constexpr int kPieceLength = 156;
constexpr int kPrefixLength = 3;  // room for ";S " in front of a piece

[[noreturn]] void write_error(const RunConfig& cfg, const Stream* out = nullptr) {
  if (out != nullptr && out->error())
    fatal_abort(ExitStatus::kFileFault, "Write error on \"%s\" -- %s", cfg.outfile_name.c_str(), out->error_text().c_str());
  fatal_abort(ExitStatus::kFileFault, "Write error on \"%s\"", cfg.outfile_name.c_str());
}

// Makes one piece of an inserted text into a comment line ending in CR LF.
// line points kPrefixLength characters into its buffer, which has room for
// the prefix in front and the line end behind. Returns the line's start.
char* frame_piece(char* line, const char* year_text) {
  if (line[0] != ';') {
    line -= kPrefixLength;
    std::memcpy(line, ";S ", kPrefixLength);
  }
  if (line[1] == 'E') line[1] = 'S';  // inserted texts never carry error comments
  if (year_text != nullptr) {
    if (char* mark = std::strstr(line, "####")) {
      // The year goes over the marks without its terminator, and never
      // beyond the end of the line.
      std::size_t room = std::strlen(mark);
      std::size_t n = std::strlen(year_text);
      std::memcpy(mark, year_text, n < room ? n : room);
    }
  }
  trim_trailing(line);
  std::strcat(line, "\r\n");
  return line;
}

}  // namespace


int insert_text_file(Run& run, Stream& out, const std::string* name, const char* year_text,
                     std::uint16_t& crc) {
  if (name == nullptr) return 0;
  const std::string path = build_path("", run.cfg.master_dir, *name, "");
  Status opened;
  std::unique_ptr<Stream> in = run.env.open(path, Access::Read, StreamMode::Text, opened);
  if (!in) {
    // Only a text that is not there is left out; one that is there but
    // cannot be read would be published missing without a word.
    if (or_abort(look_at(run.env, path)) == EntryType::None) return 0;
    fatal_abort(ExitStatus::kFileFault, "Unable to open \"%s\" for input -- %s", shown_path(run.env, path).c_str(),
                opened.message().c_str());
  }

  // prefix + piece + CR LF + NUL
  char buffer[kPrefixLength + kPieceLength + 3];
  int count = 0;
  while (in->gets(buffer + kPrefixLength, kPieceLength + 1)) {
    char* line = frame_piece(buffer + kPrefixLength, year_text);
    ++count;
    std::size_t len = std::strlen(line);
    crc = crc16_bytes(line, len, crc);
    if (!out.write(line, len)) write_error(run.cfg);
  }
  // A text cut short by a read error is not published as if it were whole.
  if (in->error())
    fatal_abort(ExitStatus::kFileFault, "Read error on \"%s\" -- %s", shown_path(run.env, path).c_str(),
                in->error_text().c_str());
  in->close_read();
  return count;
}

std::string issue_title(const RunConfig& cfg, const RunState& st) {
  const LocalTime& date = st.publication;
  // The header line holds at most 255 characters, ";A " and " : " with it.
  char text[256 - 6];
  std::snprintf(text, sizeof text, "%.*s Nodelist for %s, %s %d, %s -- Day number %s",
                static_cast<int>(cfg.kind_name(cfg.make_kind).size()), cfg.kind_name(cfg.make_kind).data(),
                weekday_names[date.wday % 7], month_names[date.mon % 12], date.mday, st.year_text.c_str(),
                st.day_numbers[0].c_str());
  return text;
}

void build_header_text(Run& run) { run.st.header_text = ";A " + issue_title(run.cfg, run.st) + " : "; }

void write_list_header(Run& run) {
  Stream& out = run.st.list_file.stream();
  if (!out.printf("%s%05u\r\n", run.st.header_text.c_str(), static_cast<unsigned>(run.st.list_crc)))
    write_error(run.cfg);
}

void close_list(Run& run) {
  Stream& out = run.st.list_file.stream();
  const std::string* epilog = run.cfg.epilog_file.empty() ? nullptr : &run.cfg.epilog_file;
  insert_text_file(run, out, epilog, nullptr, run.st.list_crc);
  run.st.list_crc = crc16_step(0, crc16_step(0, run.st.list_crc));
  if (!out.putc(static_cast<char>(kEndOfFile))) write_error(run.cfg);
  // A rejected segment is taken back by seeking, so bytes of it may lie
  // behind this point; the file is cut here once the header is final.
  const long long end = out.tell();
  if (end < 0 || !out.seek(0)) write_error(run.cfg);
  write_list_header(run);
  if (!out.truncate(end)) write_error(run.cfg, &out);
  // Synced and closed; it keeps its temporary name until the comparison
  // with the issue before.
  const Status finished = run.st.list_file.finish();
  if (!finished)
    fatal_abort(ExitStatus::kFileFault, "Write error on \"%s\" -- %s", run.cfg.outfile_name.c_str(),
                finished.message().c_str());
}

}  // namespace vx
