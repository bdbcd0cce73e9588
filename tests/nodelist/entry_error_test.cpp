// The failure a fault stands for: memory that ran out for its text ends the
// run as the archiver's failure did (253), with its own text.
#include "nodelist/entry_error.h"

#include <gtest/gtest.h>

#include "core/fatal.h"

namespace vx {
namespace {

TEST(EntryFaultFailure, OnlyAFaultWithoutItsTextIsAFailure) {
  const EntryFault refused = entry_fault(Severity::kRefused, FIELD_LINE, "Bad number -- %s", "5x");
  EXPECT_EQ(refused.text, "Bad number -- 5x");
  EXPECT_FALSE(refused.no_memory);
  EXPECT_TRUE(fault_failure(refused).ok());

  EntryFault lost;
  lost.severity = Severity::kRejected;
  lost.no_memory = true;
  const Status failure = fault_failure(lost);
  EXPECT_EQ(failure.code(), Status::Code::kOutOfMemory);
  EXPECT_EQ(failure.message(), "No memory left for error message buffer!\n");
  EXPECT_EQ(exit_code(exit_status_of(failure)), 253);
}

}  // namespace
}  // namespace vx
