// Weekly runs of net 100's coordinator that take in hub 500's update: an
// archive unpacked by the real archiver, difference files against earlier
// issues, a rejected upload with an accepted copy waiting, checking runs, and
// last week's master copy carried over to this issue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/intake_e2e_fixture.h"

namespace vx::e2e {
namespace {

const std::string kHub500Table = "HUB 500 HUB500\n";

// --- Archives ------------------------------------------------------------

class IntakeArchive : public IntakeTree {};

TEST_F(IntakeArchive, UploadedArchiveIsUnpackedProcessedAndFiledUnderThisIssue) {
  write("NL/UP/HUB500.077", hub500_in());
  pack("UP/HUB500.A77", "UP/HUB500.077");
  ASSERT_FALSE(dir.exists("NL/UP/HUB500.077"));
  // Older generations elsewhere: the mail-file and update copies go, the
  // master keeps last week's.
  write("NL/MAIL/HUB500.070", "old mail copy\n");
  write("NL/UPD/HUB500.070", "old update copy\n");
  write("NL/MASTER/HUB500.070", "last week\n");

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, processing_out("Attempting to unpack archive \"C:\\NL\\UP\\HUB500.A77\"\n"
                                       "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.077\n"
                                       "Moving \"C:\\NL\\UP\\HUB500.077\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                                       body));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.077 received", 100, 500}, receipt_body("HUB500.077")));
  EXPECT_EQ(after_banner(result.err), "Extracting file: HUB500.077\n");  // the archiver's own words
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.070", "NL/MASTER/HUB500.077", "NL/MSG/1.MSG",
                                               "NL/NET.CTL", "NL/OUT/NODELIST.077"}));
}

// An archive the archiver refuses is deleted, the submitter is asked to send
// it again, and the search goes on with the next HUB500.* of the directory.
TEST_F(IntakeArchive, UnreadableArchiveIsDeletedAndTheNextFileTaken) {
  write("NL/UP/HUB500.A77", "this is no archive\n");
  write("NL/UP/HUB500.TXT", hub500_in());

  const auto result = run_net(kHub500Table);
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::string body = net100_body(hub500_list());
  EXPECT_EQ(list077(), list_file(header_077("Host"), body));
  EXPECT_EQ(result.out, processing_out("Attempting to unpack archive \"C:\\NL\\UP\\HUB500.A77\"\n"
                                       "Processing Hub       500 -- file C:\\NL\\UP\\HUB500.TXT\n"
                                       "Moving \"C:\\NL\\UP\\HUB500.TXT\" to \"C:\\NL\\MASTER\\HUB500.077\"\n",
                                       body));
  const std::string err = after_banner(result.err);
  const std::string failure = "Unable to unpack archive \"C:\\NL\\UP\\HUB500.A77\".  ";
  ASSERT_GE(err.size(), failure.size()) << err;
  EXPECT_EQ(err.substr(err.size() - failure.size()), failure) << err;
  EXPECT_EQ(read("NL/MSG/1.MSG"),
            notification({"HUB500.A77 received with errors", 100, 500},
                         "Unable to unpack archive \"HUB500.A77\".  Please resubmit it."));
  EXPECT_EQ(read("NL/MSG/2.MSG"), notification({"HUB500.TXT received", 100, 500}, receipt_body("HUB500.TXT")));
  EXPECT_EQ(read("NL/MASTER/HUB500.077"), hub500_in());
  EXPECT_EQ(files(), (std::vector<std::string>{"NL/MASTER/HUB500.077", "NL/MSG/1.MSG", "NL/MSG/2.MSG", "NL/NET.CTL",
                                               "NL/OUT/NODELIST.077"}));
}

}  // namespace
}  // namespace vx::e2e
