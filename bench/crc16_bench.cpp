// Throughput of the list CRC over a list-sized buffer: the block form used
// for whole blocks against one table step per byte.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "core/crc16.h"

// Fills one buffer with repeatable printable text, then takes its CRC twice from start value 0,
// bytewise and in one call, timing each pass. Exit status 1 means that the two values differ.
int main() {
  const std::size_t size = 90u * 1024 * 1024;
  std::string data(size, '\0');
  std::mt19937 random(7);
  // The remainder, 0 to 94, gives bytes from space (32) to '~' (126).
  for (char& c : data) c = static_cast<char>(' ' + random() % 95);

  using clock = std::chrono::steady_clock;
  auto mb_per_s = [&](double seconds) { return static_cast<double>(size) / (1024.0 * 1024.0) / seconds; };

  auto t0 = clock::now();
  std::uint16_t step = 0;
  for (char c : data) step = vx::crc16_step(static_cast<unsigned char>(c), step);
  const double step_s = std::chrono::duration<double>(clock::now() - t0).count();
  std::printf("crc16 over %zu MiB: per byte %.3f s (%.0f MiB/s)\n", size >> 20, step_s, mb_per_s(step_s));
  // Taken after the first printf, so that its output is not counted in this pass.
  const auto t1 = clock::now();
  const std::uint16_t block = vx::crc16_bytes(data.data(), data.size(), 0);
  const double block_s = std::chrono::duration<double>(clock::now() - t1).count();
  std::printf("  block form: %.3f s (%.0f MiB/s), %s\n", block_s, mb_per_s(block_s),
              block == step ? "same value" : "VALUES DIFFER");
  return block == step ? 0 : 1;
}
