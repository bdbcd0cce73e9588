// Network address texts: zone:net/node, net/node or a bare node number.
#include "msg/address.h"

#include <climits>
#include <cstdio>

#include "core/keywords.h"
#include "core/text_numbers.h"

namespace vx {

namespace {

// Reads the text the way a "%d" conversion of formatted input does: blanks,
// one optional sign, then at least one digit. A number that does not fit an
// int is not read.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool number(int& value) {
    std::size_t p = pos_;
    while (p < text_.size() && is_blank(static_cast<unsigned char>(text_[p]))) ++p;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
    if (p >= text_.size() || !ascii_digit(text_[p])) return false;
    long long v = 0;
    for (; p < text_.size() && ascii_digit(text_[p]); ++p) {
      v = v * 10 + (text_[p] - '0');
      if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    value = static_cast<int>(v);
    pos_ = p;
    return true;
  }

  bool literal(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // Nothing but blanks left.
  bool at_end() {
    while (pos_ < text_.size() && is_blank(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return pos_ == text_.size();
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

int parse_net_address(std::string_view text, NetAddress& address) {
  int zone = 0, net = 0, node = 0;

  // zone:net/node. Once all three numbers are read the text is this form or
  // nothing: the later forms would stop at its ":".
  Reader full(text);
  if (full.number(zone) && full.literal(':') && full.number(net) && full.literal('/') &&
      full.number(node) && full.at_end()) {
    if (zone == 0 || net == 0) return -1;
    address = {zone, net, node};
    return 0;
  }

  Reader net_node(text);
  if (net_node.number(net) && net_node.literal('/') && net_node.number(node) && net_node.at_end()) {
    if (net == 0) return -1;
    address = {0, net, node};
    return 0;
  }

  Reader bare(text);
  if (bare.number(node) && bare.at_end()) {
    address = {0, 0, node};
    return 0;
  }
  return -1;
}

std::string format_zone_net_node(const NetAddress& a) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d:%d/%d", a.zone, a.net, a.node);
  return buf;
}

std::string format_net_node(const NetAddress& a) {
  char buf[28];
  std::snprintf(buf, sizeof buf, "%d/%d", a.net, a.node);
  return buf;
}

}  // namespace vx
