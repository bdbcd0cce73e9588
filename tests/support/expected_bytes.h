// Expected bytes worked out independently of the product code: the list CRC
// and the header of a stored message, as the tests compare them byte for byte.
#pragma once

#include <string>

namespace vx::test {

// CRC-16/XMODEM of the bytes, computed bit by bit: polynomial 0x1021,
// initial value 0, no reflection, no final XOR.
unsigned xmodem_crc(const std::string& bytes);

// The CRC of the bytes as the five decimal digits of a list header.
std::string crc5(const std::string& bytes);

// The fields of a stored message's 190-byte header that vary from message to
// message; the sender is always "Vorlix", the addressee "Coordinator".
struct MessageHeaderFields {
  std::string subject;
  int dest_net = 0;
  int dest_node = 0;
  int orig_net = 100;
  int orig_node = 0;
  unsigned attribute = 0x0181;  // private, kill sent, local
  std::string date = "Wed 15 Mar 00 12:00";
};

// The 190-byte header: the texts NUL-padded in their fields (at most one
// byte short of the field), the numbers as little-endian 16-bit words, the
// rest zero.
std::string message_header_bytes(const MessageHeaderFields& m);

}  // namespace vx::test
