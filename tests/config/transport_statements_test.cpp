// ARCHIVER, NAMES and OUTBOUND: what they store, their defaults, and the
// words they refuse.
#include "control_fixture.h"

namespace vx::test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class TransportStatementTest : public ControlFileTest {};

TEST_F(TransportStatementTest, DefaultsAreArcUpperCaseAndFileAttach) {
  accepted(base());
  EXPECT_EQ(cfg().archive_format, 'A');
  EXPECT_FALSE(cfg().lower_case_names);
  EXPECT_EQ(cfg().outbound_dir, "");
  // Without NAMES, the path handed to the host keeps the file name in upper case.
  EXPECT_EQ(env_->host_path(output() + "\\NODELIST.077"), dir_.host("out/NODELIST.077"));
}

TEST_F(TransportStatementTest, ZipLowerCaseAndOutboundAreStored) {
  dir_.mkdir("outbound");
  // The option words are accepted in any case, as zip and Lower show. The outbound directory has
  // to exist beforehand.
  accepted(base() + "ARCHIVER zip\nNAMES Lower\nOUTBOUND " + dir_.program("outbound") + "\n");
  EXPECT_EQ(cfg().archive_format, 'Z');
  EXPECT_TRUE(cfg().lower_case_names);
  EXPECT_EQ(cfg().outbound_dir, dir_.program("outbound"));
  // Lower-case names reach the host from here on.
  EXPECT_EQ(env_->host_path(output() + "\\NODELIST.077"), dir_.host("out/nodelist.077"));
}

TEST_F(TransportStatementTest, LaterWordsWin) {
  accepted(base() + "ARCHIVER ZIP\nARCHIVER ARC\nNAMES LOWER\nNAMES UPPER\n");
  EXPECT_EQ(cfg().archive_format, 'A');
  EXPECT_FALSE(cfg().lower_case_names);
  // Checked through the path as well as the setting, because NAMES UPPER must also undo what LOWER
  // changed in the environment.
  EXPECT_EQ(env_->host_path(output() + "\\NODELIST.077"), dir_.host("out/NODELIST.077"));
}

TEST_F(TransportStatementTest, BadWordsAndMissingOutboundAreRefused) {
  // Three faults in one file show that a refused word does not stop the reading of the next
  // statement.
  EXPECT_EQ(refused(base() + "ARCHIVER LZH\nNAMES MIXED\nOUTBOUND " + dir_.program("none") + "\n"),
            "ARCHIVER LZH\n -- Bad ARCHIVER parameter -- LZH\n"
            "NAMES MIXED\n -- Bad NAMES parameter -- MIXED\n"
            "OUTBOUND " + dir_.program("none") + "\n -- Invalid Path -- \"" + dir_.host("NONE") + "\": does not exist\n");
}

// NAME stays NAME beside NAMES.
TEST_F(TransportStatementTest, NameStaysNameBesideNames) {
  // NAME is the beginning of NAMES, so a loose match could pick the wrong statement.
  accepted(base() + "NAME Lowerland\n");
  EXPECT_EQ(cfg().net_name, "Lowerland");
  EXPECT_FALSE(cfg().lower_case_names);
}

// A submission through the outbound needs no message directory.
TEST_F(TransportStatementTest, OutboundSubmissionNeedsNoMessageDirectory) {
  dir_.mkdir("outbound");
  accepted(base() + "NETADRESS 2:100/0\nSUBMIT 2:1/0\nOUTBOUND " + dir_.program("outbound") + "\n");
  // NOTIFY ERRORS is the one addition to the accepted text above. The outbound stands in for the
  // message directory for submissions, not for notifications.
  EXPECT_EQ(refused(base() + "NETADRESS 2:100/0\nSUBMIT 2:1/0\nNOTIFY ERRORS\nOUTBOUND " +
                    dir_.program("outbound") + "\n"),
            "No message directory specified for notification\n");
}

}  // namespace
}  // namespace vx::test
