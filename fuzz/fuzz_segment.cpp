// Fuzzes a submitted segment checked whole; the body (and what it checks) is
// shared with the test that replays the corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/bodies/fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = vx::fuzz::check_segment_input(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "fuzz_segment: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
