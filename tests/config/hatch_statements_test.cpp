// HATCH and HATCHTO: what they store, the words they refuse, and what the
// configuration needs beside them.
#include "control_fixture.h"

namespace vx::test {
namespace {

// Feeds HATCH, HATCHTO and OUTBOUND lines through the control-file reader and checks either the
// stored configuration or the exact stderr text. Tests of single statements start from
// hatch_base(), which supplies the own address and the outbound directory. Tests of a missing
// piece start from base() where they must leave one of those out. The fixture is built anew for
// each test and each parameter, so no setting or message carries over.
class HatchStatementTest : public ControlFileTest {
 protected:
  HatchStatementTest() { dir_.mkdir("outbound"); }
  std::string outbound() const { return "OUTBOUND " + dir_.program("outbound") + "\n"; }
  std::string hatch_base() const { return base() + "NETADRESS 2:100/0\n" + outbound(); }
};

TEST_F(HatchStatementTest, NothingIsHatchedWithoutTheStatements) {
  accepted(base());
  EXPECT_EQ(cfg().hatch_list_area, "");
  EXPECT_EQ(cfg().hatch_diff_area, "");
  EXPECT_FALSE(cfg().hatch_to_given());
}

// Only the hub and the flags vary; the area tags and the password are the same in each case, so
// the test body holds them.
struct StoredCase {
  const char* statements;
  NetAddress hub;
  int flags;
};

class HatchStoredTest : public HatchStatementTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(HatchStoredTest, AreasHubPasswordAndFlavourAreStored) {
  const StoredCase& c = GetParam();
  accepted(hatch_base() + c.statements);
  EXPECT_EQ(cfg().hatch_list_area, "NODELIST");
  EXPECT_EQ(cfg().hatch_diff_area, "NodeDiff");  // as written
  // "5/1" gives {2, 5, 1}: the 2 comes from NETADRESS 2:100/0 in hatch_base().
  EXPECT_EQ(cfg().hatch_hub, c.hub);
  EXPECT_EQ(cfg().hatch_password, "SeCrEt");
  // No flavour word and NORMAL both give 0.
  EXPECT_EQ(cfg().hatch_flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HatchStoredTest,
    ::testing::Values(
        StoredCase{"HATCH LIST NODELIST\nHATCH diff NodeDiff\nHATCHTO 2:100/1 SeCrEt\n", {2, 100, 1}, 0},
        // A hub without zone is in the own zone; the flavour words are SUBMIT's.
        StoredCase{"hatch list NODELIST\nhatch DIFF NodeDiff\nhatchto 5/1 SeCrEt hold\n", {2, 5, 1}, MSG_HOLD},
        StoredCase{"HATCH LIST NODELIST\nHATCH DIFF NodeDiff\nHATCHTO 3:1/0 SeCrEt CRASH\n", {3, 1, 0}, MSG_CRASH},
        StoredCase{"HATCH LIST NODELIST\nHATCH DIFF NodeDiff\nHATCHTO 2:1/0 SeCrEt NORMAL\n", {2, 1, 0}, 0}));

// A statement line after a usable base, and what the run prints for it.
struct RefusedCase {
  std::string text;
  // All of stderr: the line echoed as written, then its reason. A further message would fail the
  // comparison.
  std::string message;
};

class HatchRefusedTest : public HatchStatementTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(HatchRefusedTest, IsRefusedWithItsMessage) {
  const RefusedCase& c = GetParam();
  const std::string text = hatch_base() + c.text;
  // The HATCH cases have no HATCHTO either, yet the message about that is not expected after a
  // faulty line.
  EXPECT_EQ(refused(text), c.message) << text;
}

// In "NODE\x01LIST" the hex escape ends at L, which is no hex digit; a letter from A to F there
// would become part of it.
INSTANTIATE_TEST_SUITE_P(
    BadWords, HatchRefusedTest,
    ::testing::Values(
        RefusedCase{"HATCH LISTS NODELIST\n", "HATCH LISTS NODELIST\n -- Bad HATCH parameter -- LISTS\n"},
        RefusedCase{"HATCH LIST\n", "HATCH LIST\n -- Too few parameters\n"},
        RefusedCase{"HATCH LIST A B\n", "HATCH LIST A B\n -- Too many parameters\n"},
        RefusedCase{"HATCH LIST NODE\x01LIST\n",
                    "HATCH LIST NODE\x01LIST\n -- Invalid area tag -- \"NODE\x01LIST\"\n"},
        RefusedCase{"HATCHTO 2:100 PW\n", "HATCHTO 2:100 PW\n -- Invalid network address -- \"2:100\"\n"},
        RefusedCase{"HATCHTO 2:100/1\n", "HATCHTO 2:100/1\n -- Too few parameters\n"},
        RefusedCase{"HATCHTO 2:100/1 PW INTL\n", "HATCHTO 2:100/1 PW INTL\n -- Bad HATCHTO flavour -- INTL\n"},
        RefusedCase{"HATCHTO 2:100/1 PW direct\n",
                    "HATCHTO 2:100/1 PW direct\n -- Bad HATCHTO flavour -- direct\n"},
        RefusedCase{"HATCHTO 2:100/1 PW HOLD X\n", "HATCHTO 2:100/1 PW HOLD X\n -- Too many parameters\n"}));

// Each missing piece is a configuration error naming both statements.
TEST_F(HatchStatementTest, HatchWithoutHatchtoIsRefused) {
  EXPECT_EQ(refused(hatch_base() + "HATCH LIST NODELIST\n"),
            "HATCH given without HATCHTO: no file-echo hub to hatch to\n");
}

TEST_F(HatchStatementTest, EveryMissingPieceIsReported) {
  // OUTBOUND is missing too but not reported, because HATCHTO is what asks for it.
  EXPECT_EQ(refused(base() + "HATCH LIST NODELIST\n"),
            "HATCH given without HATCHTO: no file-echo hub to hatch to\n"
            "HATCH needs the own address with its zone (NETADRESS zone:net/node)\n");
}

TEST_F(HatchStatementTest, OwnAddressNeedsItsZone) {
  // The zone in the hub's address does not make up for the absent NETADRESS.
  EXPECT_EQ(refused(base() + outbound() + "HATCH LIST NODELIST\nHATCHTO 2:100/1 PW\n"),
            "HATCH needs the own address with its zone (NETADRESS zone:net/node)\n");
}

TEST_F(HatchStatementTest, HatchtoWithoutOutboundIsRefusedAlsoWithoutHatch) {
  EXPECT_EQ(refused(base() + "NETADRESS 2:100/0\nHATCHTO 2:100/1 PW\n"),
            "HATCHTO given without OUTBOUND: no outbound to queue the files for the hub in\n");
}

// The new keywords take no abbreviation of the statements before them.
TEST_F(HatchStatementTest, KeywordsAreTheirOwn) {
  // HATC passes as a leading part of HATCH, without a warning, since accepted() wants stderr
  // empty. HATCHTO must not be taken as HATCH with a letter more: 2:100/1 would then stand where
  // LIST or DIFF belongs.
  accepted(hatch_base() + "HATC LIST NL\nHATCHTO 2:100/1 PW\n");
  EXPECT_EQ(cfg().hatch_list_area, "NL");
  EXPECT_TRUE(cfg().hatch_to_given());
}

}  // namespace
}  // namespace vx::test
