/*
 * Computes reference values with plain arithmetic, so that a mistake in the product's CRC or
 * message layout cannot cancel itself out in a comparison. The helpers turn text and numbers into
 * fixed-width bytes, which are joined in file order.
 */
#include "support/expected_bytes.h"

#include <cstdio>

namespace vx::test {

unsigned xmodem_crc(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char c : bytes) {
    crc ^= static_cast<unsigned>(c) << 8;
    // The top bit is tested before the shift drops it, and the mask keeps the wider unsigned at 16
    // bits. As each byte enters at the top, no closing zero bytes are needed.
    for (int bit = 0; bit < 8; ++bit) crc = ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1) & 0xFFFF;
  }
  return crc;
}

std::string crc5(const std::string& bytes) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", xmodem_crc(bytes));
  return digits;
}

namespace {

// Text of the given width: the characters (at most width - 1), then NULs.
std::string padded(const std::string& s, std::size_t width) {
  // Cutting at width - 1 leaves room for at least one NUL: a 36-byte field holds up to 35
  // characters.
  std::string out = s.substr(0, width - 1);
  out.resize(width, '\0');
  return out;
}

// Low byte first: 0x0181 becomes 81 01.
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

std::string le16(int v) { return le16(static_cast<unsigned>(v)); }

}  // namespace

std::string message_header_bytes(const MessageHeaderFields& m) {
  // The texts take 164 bytes, the nine words 18 and the unused gap 8, which makes 190. Destination
  // comes first for the nodes, but origin first for the nets.
  return padded("Vorlix", 36) + padded("Coordinator", 36) + padded(m.subject, 72) + padded(m.date, 20) +
         le16(0u) /* times read */ + le16(m.dest_node) + le16(m.orig_node) + le16(0u) /* cost */ +
         le16(m.orig_net) + le16(m.dest_net) + std::string(8, '\0') /* unused */ + le16(0u) /* reply to */ +
         le16(m.attribute) + le16(0u) /* next reply */;
}

}  // namespace vx::test
