// Throughput of the CRC-32 that a hatched file's TIC carries, over an
// archive-sized buffer, whole and in the pieces the hatch reads the file in.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "core/crc32.h"

int main() {
  const std::size_t size = 90u * 1024 * 1024;
  std::string data(size, '\0');
  std::mt19937 random(7);
  for (char& c : data) c = static_cast<char>(random() & 0xFF);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());

  using clock = std::chrono::steady_clock;
  auto mb_per_s = [&](double seconds) { return static_cast<double>(size) / (1024.0 * 1024.0) / seconds; };

  auto t0 = clock::now();
  const std::uint32_t whole = vx::crc32_step(0, bytes, size);
  auto t1 = clock::now();
  std::uint32_t pieces = 0;
  for (std::size_t at = 0; at < size; at += 65536) pieces = vx::crc32_step(pieces, bytes + at, size - at < 65536 ? size - at : 65536);
  auto t2 = clock::now();

  const double whole_s = std::chrono::duration<double>(t1 - t0).count();
  const double pieces_s = std::chrono::duration<double>(t2 - t1).count();
  std::printf("crc32 over %zu MiB: whole %.3f s (%.0f MiB/s), 64 KiB pieces %.3f s (%.0f MiB/s), %s\n", size >> 20,
              whole_s, mb_per_s(whole_s), pieces_s, mb_per_s(pieces_s), whole == pieces ? "same value" : "VALUES DIFFER");
  return whole == pieces ? 0 : 1;
}
