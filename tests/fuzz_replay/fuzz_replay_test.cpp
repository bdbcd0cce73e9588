// Every input kept in a fuzz target's corpus (its seeds and what fuzzing
// found worth keeping) goes through the target's own body again, so that
// each test build checks the properties the fuzzing checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/bodies/fuzz_bodies.h"

namespace vx {
namespace {

using FuzzReplayBody = std::string (*)(const std::uint8_t*, std::size_t);

// Feeds stored corpus files to the check functions of the fuzz targets and expects an empty string
// back, which stands for no complaint. Each FuzzReplayTarget joins the name of a corpus directory
// with the function for its inputs. The suite makes one test per target, which lists the
// directory, reads each regular file as raw bytes and passes them on.
struct FuzzReplayTarget {
  const char* name;
  FuzzReplayBody body;
};

std::vector<std::filesystem::path> fuzz_replay_inputs(const char* target) {
  std::vector<std::filesystem::path> inputs;
  const std::filesystem::path dir = std::filesystem::path(VORLIX_FUZZ_CORPUS_DIR) / target;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  // A directory iterator gives no fixed order; sorting makes failures appear in the same sequence
  // on each run.
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

class FuzzReplayTest : public ::testing::TestWithParam<FuzzReplayTarget> {};

TEST_P(FuzzReplayTest, EveryCorpusInputKeepsTheProperties) {
  const std::vector<std::filesystem::path> inputs = fuzz_replay_inputs(GetParam().name);
  // Without a minimum, an empty directory would pass, as the loop would have nothing to do.
  ASSERT_GE(inputs.size(), 5u) << "the corpus of " << GetParam().name << " is missing";
  for (const std::filesystem::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // The parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(GetParam().body(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
        << path.filename();
  }
}

INSTANTIATE_TEST_SUITE_P(Corpora, FuzzReplayTest,
                         ::testing::Values(FuzzReplayTarget{"fuzz_segment", fuzz::check_segment_input},
                                           FuzzReplayTarget{"fuzz_flags", fuzz::check_flags_input},
                                           FuzzReplayTarget{"fuzz_control", fuzz::check_control_input},
                                           FuzzReplayTarget{"fuzz_arc_header", fuzz::check_arc_input}),
                         [](const ::testing::TestParamInfo<FuzzReplayTarget>& case_info) {
                           // Drops the five characters of "fuzz_", so "fuzz_segment" becomes
                           // "segment". A target name shorter than five characters would make
                           // substr throw.
                           return std::string(case_info.param.name).substr(5);
                         });

}  // namespace
}  // namespace vx
