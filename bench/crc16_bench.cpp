// Throughput of the list CRC over a list-sized buffer: the block form used
// for whole lines against one table step per byte.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "core/crc16.h"

int main() {
  const std::size_t size = 90u * 1024 * 1024;
  std::string data(size, '\0');
  std::mt19937 random(7);
  for (char& c : data) c = static_cast<char>(' ' + random() % 95);

  using clock = std::chrono::steady_clock;
  auto mb_per_s = [&](double seconds) { return static_cast<double>(size) / (1024.0 * 1024.0) / seconds; };

  auto t0 = clock::now();
  std::uint16_t block = vx::crc16_bytes(data.data(), data.size(), 0);
  auto t1 = clock::now();
  std::uint16_t step = 0;
  for (char c : data) step = vx::crc16_step(static_cast<unsigned char>(c), step);
  auto t2 = clock::now();

  const double block_s = std::chrono::duration<double>(t1 - t0).count();
  const double step_s = std::chrono::duration<double>(t2 - t1).count();
  std::printf("crc16 over %zu MiB: block %.3f s (%.0f MiB/s), per byte %.3f s (%.0f MiB/s), %s\n",
              size >> 20, block_s, mb_per_s(block_s), step_s, mb_per_s(step_s),
              block == step ? "same value" : "VALUES DIFFER");
  return block == step ? 0 : 1;
}
