// The checks after the statements: what they refuse, the directories they
// fill in, and the addresses they complete.
#include <string>

#include "core/run_config.h"
#include "msg/message_state.h"
#include "control_fixture.h"

namespace vx::test {
namespace {

using ConfigCheckTest = ControlFileTest;

// OUTFILE and an input file are missing here as well, yet only the missing MAKE is told.
TEST_F(ConfigCheckTest, NoMakeIsTheOnlyMessage) {
  EXPECT_EQ(refused("MASTER " + master() + "\n"), "No MAKE specified -- nothing to make\n");
}

// The input file would be the word after the number in MAKE; with neither it nor a DATA or FILES
// statement there is nothing to read from.
TEST_F(ConfigCheckTest, NoInputFileOrData) {
  EXPECT_EQ(refused("MAKE NETWORK 100\nOUTFILE NODELIST\n"), "No input file or data specified\n");
}

// NET.TXT in the MAKE statement and the DATA statement each name a source, and only one may be
// given.
TEST_F(ConfigCheckTest, InputFileAndData) {
  EXPECT_EQ(refused("MAKE NETWORK 100 NET.TXT\nOUTFILE NODELIST\nDATA\n"),
            "Master input file and DATA stream both specified\n");
}

// The same MAKE without a file is refused in NoInputFileOrData; the FILES statement makes the
// difference, and reading ends there with kFiles and not at the end of the file.
TEST_F(ConfigCheckTest, FilesTableNeedsNoInputFile) {
  accepted("MAKE NETWORK 100\nOUTFILE NODELIST\nMASTER " + master() + "\nOUTPATH " + output() +
               "\nFILES\n",
           ControlEnd::kFiles);
}

TEST_F(ConfigCheckTest, NoOutputFile) {
  EXPECT_EQ(refused("MAKE NETWORK 100 NET.TXT\n"), "No output file specified\n");
}

// The missing directories are filled in and announced, not refused, so the file is still read to
// kEof. The messages show host paths, while the settings keep the program's own path form.
TEST_F(ConfigCheckTest, FallbackDirectoriesAnnounced) {
  EXPECT_EQ(read("MAKE NETWORK 100 NET.TXT\nOUTFILE NODELIST\n"), ControlEnd::kEof);
  std::string start = dir_.program();
  EXPECT_EQ(err(), "No directory for master files specified -- using \"" + dir_.path().string() +
                       "\"\nNo directory for output file specified -- using \"" + dir_.path().string() +
                       "\"\n");
  EXPECT_EQ(cfg().master_dir, start);
  EXPECT_EQ(cfg().output_dir, start);
}

// With MASTER given, the output directory follows it and not the start directory, and only the one
// fallback is announced.
TEST_F(ConfigCheckTest, OutputFallsBackToMaster) {
  EXPECT_EQ(read("MAKE NETWORK 100 NET.TXT\nOUTFILE NODELIST\nMASTER " + master() + "\n"), ControlEnd::kEof);
  EXPECT_EQ(err(),
            "No directory for output file specified -- using \"" + dir_.host("master") + "\"\n");
  EXPECT_EQ(cfg().output_dir, master());
}

// Two settings naming one directory; only the first conflict is reported.
struct ConflictCase {
  // Becomes the last part of the test's name, so it must be unique in the list and made of
  // letters, digits or underscores.
  const char* name;
  const char* statements;  // %M master, %A and %B two other directories
  const char* message;     // the shown directory follows in quotes
  const char* shown;       // "M", "A" or "B"
};

class DirectoryConflictTest : public ConfigCheckTest,
                              public ::testing::WithParamInterface<ConflictCase> {
 protected:
  // M is the master directory, A is "in", and any other letter gives "upd", the place of B.
  std::string place(char which) {
    return which == 'M' ? master() : dir_.program(which == 'A' ? "in" : "upd");
  }
  // Replaces each two-character mark by its directory until no percent sign is left, so "UPDATE
  // %M" becomes UPDATE and the master directory. The search starts again from the front each time,
  // so neither the statements nor the paths put in may hold a percent sign of their own.
  std::string fill(std::string text) {
    for (std::size_t at; (at = text.find('%')) != std::string::npos;)
      text.replace(at, 2, place(text[at + 1]));
    return text;
  }
};

TEST_P(DirectoryConflictTest, ReportsTheFirstConflict) {
  const ConflictCase& c = GetParam();
  // OUTPATH gets a directory of its own, which leaves the conflicts to the statements of each
  // case.
  std::string text =
      "MAKE NETWORK 100 NET.TXT\nOUTFILE NODELIST\nMASTER %M\nOUTPATH " + output() + "\n";
  EXPECT_EQ(refused(fill(text + c.statements)),
            std::string(c.message) + " both specify \"" + env_->host_path(place(c.shown[0])) + "\"\n");
}

// The cases stand in the order in which the conflicts are checked, and the first four hold more
// than one conflict to prove it. In UpdateMaster, for example, UPLOADS and MAILFILES also share a
// directory, but UPDATE against MASTER is reported first. The last two cases have a single
// conflict each.
INSTANTIATE_TEST_SUITE_P(
    Checks, DirectoryConflictTest,
    ::testing::Values(
        ConflictCase{"UploadsMaster", "UPLOADS %M\nMAILFILES %M\n", "UPLoads and MASter", "M"},
        ConflictCase{"MailfilesMaster", "MAILFILES %M\nUPDATE %M\n", "MAIlfiles and MASter", "M"},
        ConflictCase{"UpdateMaster", "UPDATE %M\nUPLOADS %A\nMAILFILES %A\n",
                     "UPDate and MASter", "M"},
        ConflictCase{"UploadsUpdate", "UPDATE %A\nUPLOADS %A\nMAILFILES %A\n",
                     "UPLoads and UPDate", "A"},
        ConflictCase{"UpdateMailfiles", "UPDATE %B\nMAILFILES %B\nUPLOADS %A\n",
                     "UPDate and MAIlfiles", "B"},
        ConflictCase{"UploadsMailfiles", "UPLOADS %A\nMAILFILES %A\nUPDATE %B\n",
                     "UPLoads and MAIlfiles", "A"}),
    [](const ::testing::TestParamInfo<ConflictCase>& case_info) { return std::string(case_info.param.name); });

// The missing name is only a warning: reading still ends normally at FILES.
TEST_F(ConfigCheckTest, CompositeWithoutNameWarnsButRuns) {
  EXPECT_EQ(read("MAKE COMPOSITE\nOUTFILE NODELIST\nMASTER " + master() + "\nOUTPATH " +
                 output() + "\nFILES\n"),
            ControlEnd::kFiles);
  EXPECT_EQ(err(), "WARNING -- No net NAME given for list header (use /N or NAME verb)\n");
}

// The switch values are set before the file is read, as they would be from a command line. MASTER
// has two roles in this text: after MAKE it says what to make, at the start of a line it names a
// directory.
TEST_F(ConfigCheckTest, CompositeNamedBySwitchDoesNotWarn) {
  cfg().name_switch_given = true;
  cfg().name_switch_value = "Testnet";
  accepted("MAKE MASTER\nOUTFILE NODELIST\nMASTER " + master() + "\nOUTPATH " + output() +
               "\nFILES\n",
           ControlEnd::kFiles);
}

// REGION fails on the same base statements on which HOST, HUB and NONE pass in the next test, so
// the limit lies between REGION and HOST.
TEST_F(ConfigCheckTest, PrivateReferredTooHigh) {
  EXPECT_EQ(refused(base() + "PRIVATE REGION\n"),
            "PRIvate phone numbers referred to too high a level\n");
}

TEST_F(ConfigCheckTest, PrivateAtOwnOrLowerLevel) {
  accepted(base() + "PRIVATE HOST\n");
  accepted(base() + "PRIVATE HUB\n");
  accepted(base() + "PRIVATE NONE\n");
}

// One message of the first checks and the private-level check together; the
// message checks do not run then.
TEST_F(ConfigCheckTest, WhatToMakeAndPrivateBothReported) {
  // NOTIFY ALL without a MESSAGES directory would give a message of its own, as
  // NotifyWithoutMessagesDirectory shows; its absence here proves that the message checks were
  // skipped.
  EXPECT_EQ(refused("MAKE HUB 5 H.TXT\nPRIVATE ZONE\nNOTIFY ALL\n"),
            "No output file specified\nPRIvate phone numbers referred to too high a level\n");
}

// The address is written as zone, net, node: 2:5/0 is {2, 5, 0}.
struct AddressCase {
  const char* name;
  const char* statements;
  NetAddress own;
};

class OwnAddressTest : public ConfigCheckTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(OwnAddressTest, CompletedFromMake) {
  // FILES must come last because reading stops there; it also lets the MAKE statements go without
  // an input file.
  accepted(std::string("OUTFILE NODELIST\nMASTER ") + master() + "\nOUTPATH " + output() + "\n" +
               GetParam().statements + "FILES\n",
           ControlEnd::kFiles);
  EXPECT_EQ(cfg().own_address, GetParam().own);
}

// The MAKE number goes into the part that fits its level: a zone into the zone, a region or
// network into the net, a hub or node into the node. Only a part that is still zero is filled.
// NETADRESS 2:5/0 therefore keeps net 5 against MAKE NETWORK 123, while NETADRESS 3 sets only node
// 3 and MAKE NET 9 adds the net, giving {0, 9, 3}.
INSTANTIATE_TEST_SUITE_P(
    Checks, OwnAddressTest,
    ::testing::Values(AddressCase{"Zone", "MAKE ZONE 2\n", {2, 0, 0}},
                      AddressCase{"Region", "MAKE REGION 24\n", {0, 24, 0}},
                      AddressCase{"Network", "MAKE NETWORK 123\n", {0, 123, 0}},
                      AddressCase{"Hub", "MAKE HUB 500\n", {0, 0, 500}},
                      AddressCase{"Node", "MAKE NODE 7\n", {0, 0, 7}},
                      AddressCase{"NetadressKeepsItsNet", "NETADRESS 2:5/0\nMAKE NETWORK 123\n",
                                  {2, 5, 0}},
                      AddressCase{"NetadressCompletedWhereZero", "NETADRESS 3\nMAKE NET 9\n",
                                  {0, 9, 3}},
                      AddressCase{"CompositeCompletesNothing", "NAME Testnet\nMAKE COMPOSITE\n",
                                  {0, 0, 0}}),
    [](const ::testing::TestParamInfo<AddressCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(ConfigCheckTest, NotifyWithoutMessagesDirectory) {
  EXPECT_EQ(refused(base() + "NOTIFY ALL\n"),
            "No message directory specified for notification\n");
}

// MAKE ZONE 2 completes the own address only to {2, 0, 0}, so the net is still zero. MESSAGES is
// given, which keeps the missing-directory message out of the result.
TEST_F(ConfigCheckTest, SendWithoutOwnNet) {
  EXPECT_EQ(refused("MAKE ZONE 2 Z.TXT\nOUTFILE NODELIST\nMASTER " + master() + "\nOUTPATH " +
                    output() + "\nMESSAGES " + messages() + "\nSEND 1:1/0\n"),
            "No local \"From\" net address for notification messages.\n");
}

TEST_F(ConfigCheckTest, IntlWithUnknownZone) {
  EXPECT_EQ(refused(base() + "MESSAGES " + messages() + "\nSEND 250/0 INTL\n"),
            "Forced \"INTL\" kluge requested, but your zone is unknown.\n");
}

// Unlike the directory conflicts, these checks don't stop at the first failure: both messages
// come, the directory's first.
TEST_F(ConfigCheckTest, MessageChecksEachReportOnce) {
  EXPECT_EQ(refused(base() + "NOTIFY RECEIPT INTL\n"),
            "No message directory specified for notification\n"
            "Forced \"INTL\" kluge requested, but your zone is unknown.\n");
}

// SEND names no zone, so the address takes zone 2 from the own address.
TEST_F(ConfigCheckTest, SubmitZoneFromOwnZone) {
  accepted(message_base() + "SEND 250/0\n");
  EXPECT_EQ(cfg().submit_address, (NetAddress{2, 250, 0}));
}

// The number is the highest one found, compared as a number: as text, "7" would sort after "12".
// The sender's net in the header comes from the own address.
TEST_F(ConfigCheckTest, MessageWriterPrepared) {
  dir_.write("msgs/12.MSG", "x");
  dir_.write("msgs/7.MSG", "x");
  accepted(message_base() + "NOTIFY ALL\n");
  EXPECT_EQ(run_.messages.message_number, 12u);
  EXPECT_EQ(run_.messages.header.orig_net, 100);
}

// 12.MSG exists here too, but without NOTIFY or SEND the number stays 0.
TEST_F(ConfigCheckTest, NoMessagesWantedLeavesWriterAlone) {
  dir_.write("msgs/12.MSG", "x");
  accepted(message_base());
  EXPECT_EQ(run_.messages.message_number, 0u);
}

}  // namespace
}  // namespace vx::test
