// REPORT: the directory of the report page and its history.
#include "control_fixture.h"

namespace vx::test {
namespace {

class ReportStatementTest : public ControlFileTest {};

TEST_F(ReportStatementTest, StoresAnExistingDirectoryAndRefusesAMissingOne) {
  accepted(base());
  EXPECT_EQ(cfg().report_dir, "");  // no report unless asked for

  dir_.mkdir("report");
  accepted(base() + "REPORT " + dir_.program("report") + "\n");
  EXPECT_EQ(cfg().report_dir, dir_.program("report"));

  EXPECT_EQ(refused(base() + "REPORT " + dir_.program("none") + "\nREPORT\n"),
            "REPORT " + dir_.program("none") + "\n -- Invalid Path -- \"" + dir_.host("NONE") + "\": does not exist\n"
            "REPORT\n -- Too few parameters\n");
}

}  // namespace
}  // namespace vx::test
