// The 190-byte header of a stored message, written field by field.
#include <cstring>

#include "msg/message_header.h"

namespace vx {

namespace {

class HeaderWriter {
 public:
  explicit HeaderWriter(std::array<unsigned char, kMessageHeaderSize>& bytes) : bytes_(bytes) {}

  // A NUL-terminated text padded with NULs to width; longer text is cut.
  void text(const std::string& s, std::size_t width) {
    std::size_t n = s.size() < width ? s.size() : width - 1;
    std::memcpy(bytes_.data() + pos_, s.data(), n);
    pos_ += width;
  }

  void number(std::uint16_t v) {
    bytes_[pos_] = static_cast<unsigned char>(v & 0xFF);
    bytes_[pos_ + 1] = static_cast<unsigned char>(v >> 8);
    pos_ += 2;
  }

  void zeros(std::size_t width) { pos_ += width; }

 private:
  std::array<unsigned char, kMessageHeaderSize>& bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

std::array<unsigned char, kMessageHeaderSize> MessageHeader::serialize() const {
  std::array<unsigned char, kMessageHeaderSize> bytes{};
  HeaderWriter w(bytes);
  w.text(from, 36);
  w.text(to, 36);
  w.text(subject, 72);
  w.text(date, 20);
  w.number(times_read);
  w.number(dest_node);
  w.number(orig_node);
  w.number(cost);
  w.number(orig_net);
  w.number(dest_net);
  w.zeros(8);
  w.number(reply);
  w.number(attribute);
  w.number(next_reply);
  return bytes;
}

}  // namespace vx
