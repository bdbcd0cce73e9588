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

class OwnDataStream final : public BorrowedStream {
 public:
  // in stands at the data's first line, numbered first_line. The stream is
  // borrowed and stays open when this one is closed: the table follows.
  OwnDataStream(Stream& in, long first_line) : BorrowedStream(in), line_number_(first_line - 1) {}
  int getc() override { return ended_ ? -1 : in().getc(); }
  // Reads as the processing reads a line: into n places, the longest line
  // (kLineReadSize) being too long when it fills them all.
  long gets_length(char* buf, int n) override;

  // Once the data has been read: where the line that ended it begins (-1
  // when the data ran to the end of the text), and the number of the last
  // line read (that line, when there was one).
  long long end() const { return end_; }
  long line_number() const { return line_number_; }
  // Reads the rest of the data (what its processing left unread) to its
  // end, as the processing would.
  void read_to_end();

 protected:
  bool do_close() override { return true; }

 private:
  long line_number_;
  DataEnd data_end_;
  bool ended_ = false;
  long long end_ = -1;
};

}  // namespace vx
