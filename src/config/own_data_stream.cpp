#include "config/own_data_stream.h"

#include "core/entry_state.h"

namespace vx {

long OwnDataStream::gets_length(char* buf, int n) {
  if (n > 0) buf[0] = '\0';
  if (ended_) return -1;
  const long long start = in().tell();
  // As the processing tells a line too long: the byte behind the longest
  // line is cleared by the read only when the read filled every place.
  const bool longest = n == kLineReadSize + 1;
  if (longest) buf[kLineReadSize] = 'x';
  const long length = in().gets_length(buf, n);
  if (length < 0) {
    ended_ = true;
    return -1;
  }
  ++line_number_;
  const bool too_long = longest && buf[kLineReadSize] == '\0' && buf[kLineReadSize - 1] != '\n';
  if (data_end_.ends(buf, too_long)) {
    ended_ = true;
    end_ = start;
    buf[0] = '\0';
    return -1;
  }
  return length;
}

void OwnDataStream::read_to_end() {
  char piece[kLineReadSize + 1];
  while (gets_length(piece, kLineReadSize + 1) >= 0) {
    if (piece[kLineReadSize] == '\0' && piece[kLineReadSize - 1] != '\n') {
      for (int c = getc(); c >= 0 && c != '\n'; c = getc()) {
      }
    }
  }
}

}  // namespace vx
