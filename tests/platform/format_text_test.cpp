// Texts of every length around the stack buffer of format_text come out whole
// and unchanged through each of its users: Stream::printf, fatal_abort and
// entry_fault.
#include "platform/format_text.h"

#include <gtest/gtest.h>

#include <string>

#include "nodelist/entry_error.h"
#include "platform/stream.h"
#include "core/fatal.h"
#include "run/run_abort.h"

namespace vx {
namespace {

// The text "<n times x>|<n>", formatted from "%s|%d".
std::string expected(std::size_t n) { return std::string(n, 'x') + "|" + std::to_string(n); }

class FormatTextTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FormatTextTest, WholeTextThroughEveryUser) {
  const std::size_t n = GetParam();
  const std::string field(n, 'x');
  const int number = static_cast<int>(n);

  MemoryStream out;
  ASSERT_TRUE(out.printf("%s|%d", field.c_str(), number));
  EXPECT_EQ(out.data(), expected(n));

  try {
    fatal_abort(ExitStatus::kUsage, "%s|%d", field.c_str(), number);
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.message, expected(n));
  }

  const EntryFault fault = entry_fault(Severity::kRefused, FIELD_PHONE, "%s|%d", field.c_str(), number);
  EXPECT_EQ(fault.text, expected(n));
  EXPECT_EQ(fault.severity, Severity::kRefused);
  EXPECT_EQ(fault.field, FIELD_PHONE);
}

// The stack buffer holds 511 characters and the terminator: the texts of
// 506 and 507 fill it to 510 and 511, the one of 508 does not fit.
INSTANTIATE_TEST_SUITE_P(Lengths, FormatTextTest, ::testing::Values<std::size_t>(0, 1, 506, 507, 508, 5000));

}  // namespace
}  // namespace vx
