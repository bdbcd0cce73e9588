// The own data behind DATA read from the control file by its processing,
// up to where it ends: the line that ends it (DataEnd) is read, not given
// out, so that the submission table follows. The stream counts the lines it
// reads, so that the table's lines can be numbered when the end was only
// guessed before (read_own_data_once).
#pragma once

#include <string>

#include "config/control_reader.h"
#include "platform/stream.h"

namespace vx {

class OwnDataStream final : public Stream {
 public:
  // in stands at the data's first line, numbered first_line. The stream is
  // borrowed and stays open when this one is closed: the table follows.
  OwnDataStream(Stream& in, long first_line) : in_(in), line_number_(first_line - 1) {}
  int getc() override { return ended_ ? -1 : in_.getc(); }
  bool gets(char* buf, int n) override { return gets_length(buf, n) >= 0; }
  // Reads as the processing reads a line: into n places, the longest line
  // (kLineReadSize) being too long when it fills them all.
  long gets_length(char* buf, int n) override;
  long long tell() override { return in_.tell(); }
  bool is_open() const override { return in_.is_open(); }
  bool error() const override { return in_.error(); }
  std::string error_text() const override { return in_.error_text(); }

  // Once the data has been read: where the line that ended it begins (-1
  // when the data ran to the end of the text), and the number of the last
  // line read (that line, when there was one).
  long long end() const { return end_; }
  // Reads the rest of the data (what its processing left unread) to its
  // end, as the processing would.
  void read_to_end();
  long line_number() const { return line_number_; }

 protected:
  bool do_write(const char*, std::size_t) override { return false; }
  bool do_seek(long long) override { return false; }
  bool do_truncate(long long) override { return false; }
  bool do_flush() override { return false; }
  bool do_close() override { return true; }

 private:
  Stream& in_;
  long line_number_;
  DataEnd data_end_;
  bool ended_ = false;
  long long end_ = -1;
};

}  // namespace vx
