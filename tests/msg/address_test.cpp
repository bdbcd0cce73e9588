// Network address texts.
#include "msg/address.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

struct AcceptCase {
  const char* text;
  NetAddress expected;
};

class AcceptedAddress : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptedAddress, FillsAllThreeFields) {
  // Sevens stand in every field beforehand, so a part the text omits must be written as 0: "10"
  // has to give {0, 0, 10}, not {7, 7, 10}.
  NetAddress a{7, 7, 7};
  ASSERT_EQ(parse_net_address(GetParam().text, a), 0) << GetParam().text;
  EXPECT_EQ(a, GetParam().expected) << GetParam().text;
}

// Parts drop out from the left, and trailing white space is ignored. A node of 0 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedAddress,
    ::testing::Values(AcceptCase{"2:250/10", {2, 250, 10}}, AcceptCase{"250/10", {0, 250, 10}},
                      AcceptCase{"10", {0, 0, 10}}, AcceptCase{"2:250/0", {2, 250, 0}},
                      AcceptCase{"0", {0, 0, 0}}, AcceptCase{"2:250/10 ", {2, 250, 10}},
                      AcceptCase{"2:250/10\t\n", {2, 250, 10}},
                      // Blanks and a sign may come before each number.
                      AcceptCase{" 2: 250/ +10", {2, 250, 10}}, AcceptCase{"-1", {0, 0, -1}}));

class RejectedAddress : public ::testing::TestWithParam<const char*> {};

TEST_P(RejectedAddress, LeavesTheRecordUnchanged) {
  // Three distinct values reveal a partial store: "2:250/10.5" holds three readable numbers before
  // its bad tail, yet none may reach the record.
  NetAddress a{1, 2, 3};
  EXPECT_EQ(parse_net_address(GetParam(), a), -1) << GetParam();
  EXPECT_EQ(a, (NetAddress{1, 2, 3})) << GetParam();
}

// A zone or net written as 0 is refused, though an omitted one yields 0. A blank before a
// separator is refused too. 4294967297 is 2^32 + 1, which would wrap to 1 in a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Forms, RejectedAddress,
                         ::testing::Values("0:250/10", "2:0/10", "0/10", "2:250/10.5", "2:250",
                                           "2:250/", "2:5/3x", "5/3 abc", "", "   ", "abc",
                                           "2 :250/10", "2:250 /10", "10 20", "+", ":250/10",
                                           // Numbers that do not fit an int.
                                           "2:250/99999999999", "4294967297"));

TEST(AddressText, WrittenForms) {
  NetAddress a{2, 250, 10};
  EXPECT_EQ(format_zone_net_node(a), "2:250/10");
  EXPECT_EQ(format_net_node(a), "250/10");
  EXPECT_EQ(format_zone_net_node(NetAddress{1, 100, 0}), "1:100/0");
}

}  // namespace
}  // namespace vx
