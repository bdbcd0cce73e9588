#include "run/list_frame.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "fileutil/paths.h"
#include "nodelist/entry_fields.h"
#include "run/day_numbers.h"
#include "run/fatal.h"
#include "run/run_context.h"

namespace vx {

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;
constexpr unsigned char kEndOfFile = 26;
// An inserted text is read at most this many characters at a time; a longer
// line is taken in pieces.
constexpr int kPieceLength = 156;
constexpr int kPrefixLength = 3;  // room for ";S " in front of a piece

// tables[k][v] = v * x^(8 * (k + 2)) mod P. tables[0] is the classic table
// (v * x^16 mod P); the others let eight bytes be folded in at once.
using CrcTables = std::array<std::array<std::uint16_t, 256>, 8>;

CrcTables make_tables() {
  CrcTables t{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned r = v << 8;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? (r << 1) ^ kPolynomial : r << 1;
    t[0][v] = static_cast<std::uint16_t>(r);
  }
  // Multiplying by x^8 once more: shift by a byte and reduce the byte that
  // falls off the top through the classic table.
  for (std::size_t k = 1; k < t.size(); ++k) {
    for (unsigned v = 0; v < 256; ++v) {
      unsigned prev = t[k - 1][v];
      t[k][v] = static_cast<std::uint16_t>(((prev << 8) & 0xFFFF) ^ t[0][prev >> 8]);
    }
  }
  return t;
}

const CrcTables& crc_tables() {
  static const CrcTables tables = make_tables();
  return tables;
}

[[noreturn]] void write_error(Run& run) {
  fatal_abort(254, 1, "Write error on \"%s\"", run.cfg.outfile_name.c_str());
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

std::uint16_t crc16_step(unsigned char byte, std::uint16_t crc) {
  return static_cast<std::uint16_t>(((crc << 8) | byte) ^ crc_tables()[0][crc >> 8]);
}

std::uint16_t crc16_text(const char* text, std::uint16_t crc) {
  return crc16_bytes(text, std::strlen(text), crc);
}

std::uint16_t crc16_bytes(const char* data, std::size_t len, std::uint16_t crc) {
  // The register holds the covered bytes mod P. Eight bytes at a time:
  // r' = r * x^64 + b0 * x^56 + ... + b7 (mod P); the last two bytes are of
  // degree below 16 and are added as they are.
  const CrcTables& t = crc_tables();
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  unsigned r = crc;
  while (len >= 8) {
    r = t[7][r >> 8] ^ t[6][r & 0xFF] ^ t[5][p[0]] ^ t[4][p[1]] ^ t[3][p[2]] ^ t[2][p[3]] ^
        t[1][p[4]] ^ t[0][p[5]] ^ (static_cast<unsigned>(p[6]) << 8) ^ p[7];
    p += 8;
    len -= 8;
  }
  std::uint16_t c = static_cast<std::uint16_t>(r);
  while (len-- > 0) c = crc16_step(*p++, c);
  return c;
}

int insert_text_file(Run& run, Stream& out, const std::string* name, const char* year_text,
                     std::uint16_t& crc) {
  if (name == nullptr) return 0;
  const std::string path = build_path("", run.cfg.master_dir, *name, "");
  std::unique_ptr<Stream> in = run.env.open(path, Access::Read, StreamMode::Text);
  if (!in) return 0;

  // prefix + piece + CR LF + NUL
  char buffer[kPrefixLength + kPieceLength + 3];
  int count = 0;
  while (in->gets(buffer + kPrefixLength, kPieceLength + 1)) {
    char* line = frame_piece(buffer + kPrefixLength, year_text);
    ++count;
    std::size_t len = std::strlen(line);
    crc = crc16_bytes(line, len, crc);
    if (!out.write(line, len)) write_error(run);
  }
  in->close();
  return count;
}

void build_header_text(Run& run) {
  const LocalTime& date = run.st.publication;
  char text[256];
  std::snprintf(text, sizeof text, ";A %.*s Nodelist for %s, %s %d, %s -- Day number %s : ",
                static_cast<int>(run.cfg.kind_name(run.cfg.make_kind).size()),
                run.cfg.kind_name(run.cfg.make_kind).data(), weekday_names[date.wday % 7],
                month_names[date.mon % 12], date.mday, run.st.year_text.c_str(),
                run.st.day_numbers[0].c_str());
  run.st.header_text = text;
}

void write_list_header(Run& run) {
  Stream& out = *run.st.list_out;
  if (!out.printf("%s%05u\r\n", run.st.header_text.c_str(), static_cast<unsigned>(run.st.list_crc)))
    write_error(run);
}

void close_list(Run& run) {
  Stream& out = *run.st.list_out;
  const std::string* epilog = run.cfg.epilog_file.empty() ? nullptr : &run.cfg.epilog_file;
  insert_text_file(run, out, epilog, nullptr, run.st.list_crc);
  run.st.list_crc = crc16_step(0, crc16_step(0, run.st.list_crc));
  if (!out.putc(static_cast<char>(kEndOfFile))) write_error(run);
  // A rejected segment is taken back by seeking, so bytes of it may lie
  // behind this point; the file is cut here once the header is final.
  const long long end = out.tell();
  if (end < 0 || !out.seek(0)) write_error(run);
  write_list_header(run);
  if (!out.truncate(end) || !out.close()) write_error(run);
  run.st.list_out.reset();
}

}  // namespace vx
