// Removal of one file or of every generation of a generic name, and the
// end-of-run clean-up of old difference files and archives.
#include "output/cleanup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "core/fatal.h"
#include "msg/flow_file.h"
#include "support/fault_env.h"
#include "support/run_fixture.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using Names = std::set<std::string>;

class CleanupTest : public test::RunTest {
 protected:
  void SetUp() override {
    start();
    dir.mkdir("D");
  }

  void make_files(const Names& names) {
    for (const std::string& n : names) dir.write("D/" + n, n);
  }
  // What is left in D: plain files and (marked with a slash) directories.
  Names left() const { return names_in("D"); }
};

TEST_F(CleanupTest, RemoveFiles) {
  struct Case {
    const char* what;
    bool empty_dir;
    const char* name;
    const char* ext;
    Names left;
  };
  const Names before = {"NET500.123", "NET500.A23", "NET500", "net500.d23", "NET5001.123",
                        "HUB500.TXT", "HUB500.123"};
  const Case cases[] = {
      {"generic name: every generation, in any case", false, "NET500", "",
       {"NET5001.123", "HUB500.TXT", "HUB500.123", "NET500.OLD/"}},
      {"name with extension: only that file", false, "HUB500.TXT", "123",
       {"NET500.123", "NET500.A23", "NET500", "net500.d23", "NET5001.123", "HUB500.123", "NET500.OLD/"}},
      {"generic name with extension: that generation", false, "NET500", "A23",
       {"NET500.123", "NET500", "net500.d23", "NET5001.123", "HUB500.TXT", "HUB500.123", "NET500.OLD/"}},
      {"empty directory: nothing", true, "NET500", "",
       {"NET500.123", "NET500.A23", "NET500", "net500.d23", "NET5001.123", "HUB500.TXT", "HUB500.123",
        "NET500.OLD/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.host("D"));
    make_files(before);
    dir.mkdir("D/NET500.OLD");
    or_abort(remove_files(run->env, c.empty_dir ? "" : dir.program("D"), c.name, c.ext));
    EXPECT_EQ(left(), c.left);
  }
  EXPECT_EQ(out.data(), "");
}

TEST_F(CleanupTest, NamedDirectoryIsNeverRemoved) {
  dir.mkdir("D/NET500.123");
  or_abort(remove_files(run->env, dir.program("D"), "NET500", "123"));
  or_abort(remove_files(run->env, dir.program("D"), "NET500.123", ""));
  EXPECT_EQ(left(), (Names{"NET500.123/"}));
}

class OldGenerationsTest : public CleanupTest {
 protected:
  void SetUp() override {
    CleanupTest::SetUp();
    run->cfg.output_dir = dir.program("D");
    run->cfg.outfile_name = "NODELIST";
    run->cfg.outdiff_name = "NODEDIFF";
    run->cfg.cleanup = 1;
    run->st.day_numbers = {"077", "070", "063", "056"};
    // Every product of five issues: this one, the three before and one older.
    for (const char* d : {"077", "070", "063", "056", "049"}) {
      const std::string day = d;
      const std::string t2 = day.substr(1);
      all.insert({"NODELIST." + day, "NODELIST.D" + t2, "NODELIST.A" + t2, "NODELIST.AD" + day.substr(2),
                  "NODEDIFF." + day, "NODEDIFF.A" + t2});
    }
    make_files(all);
  }
  Names all_but(const Names& gone) {
    Names names;
    for (const std::string& n : all)
      if (gone.count(n) == 0) names.insert(n);
    return names;
  }

  Names all;
};

TEST_F(OldGenerationsTest, RemovesDifferencesAndArchivesOfThreeEarlierIssues) {
  or_abort(remove_old_generations(run->env, run->cfg, run->st.day_numbers));
  EXPECT_EQ(left(), all_but({"NODEDIFF.070", "NODEDIFF.A70", "NODELIST.D70", "NODELIST.A70", "NODELIST.AD0",
                             "NODEDIFF.063", "NODEDIFF.A63", "NODELIST.D63", "NODELIST.A63", "NODELIST.AD3",
                             "NODEDIFF.056", "NODEDIFF.A56", "NODELIST.D56", "NODELIST.A56",
                             "NODELIST.AD6"}));
}

TEST_F(OldGenerationsTest, WithoutOutdiffOnlyTheListsProducts) {
  run->cfg.outdiff_name.clear();
  or_abort(remove_old_generations(run->env, run->cfg, run->st.day_numbers));
  EXPECT_EQ(left(), all_but({"NODELIST.D70", "NODELIST.A70", "NODELIST.AD0", "NODELIST.D63", "NODELIST.A63",
                             "NODELIST.AD3", "NODELIST.D56", "NODELIST.A56", "NODELIST.AD6"}));
}

TEST_F(OldGenerationsTest, NothingWithoutCleanupOrWithAnExplicitExtension) {
  run->cfg.cleanup = 0;
  or_abort(remove_old_generations(run->env, run->cfg, run->st.day_numbers));
  EXPECT_EQ(left(), all);

  run->cfg.cleanup = 1;
  run->cfg.outfile_name = "NODELIST.TXT";
  or_abort(remove_old_generations(run->env, run->cfg, run->st.day_numbers));
  EXPECT_EQ(left(), all);
}

// The list goes to 1:1/0 through an outbound, whose flow file still names
// two of the archives the clean-up removes.
class OldGenerationsOutboundTest : public OldGenerationsTest {
 protected:
  void SetUp() override {
    OldGenerationsTest::SetUp();
    // Its pauses take no time and are only counted.
    auto wrapped = std::make_unique<test::FaultEnv>(make_posix_env(&out, &err));
    pausing = wrapped.get();
    start(std::move(wrapped));
    run->cfg.output_dir = dir.program("D");
    run->cfg.outfile_name = "NODELIST";
    run->cfg.outdiff_name = "NODEDIFF";
    run->cfg.cleanup = 1;
    run->st.day_numbers = {"077", "070", "063", "056"};
    dir.mkdir("OUTB");
    run->cfg.outbound_dir = dir.program("OUTB");
    run->cfg.own_address = {1, 100, 0};
    run->cfg.submit_address = {1, 1, 0};
    run->cfg.message_flags = 0x100;
    flow = "/var/spool/ftn/mail.pkt\n" + dir.host("D/NODELIST.A70") + "\n" + dir.host("D/NODELIST.A63") +
           "\n" + dir.host("D/NODELIST.A77") + "\n";
    dir.write("OUTB/00010000.flo", flow);
  }
  test::FaultEnv* pausing = nullptr;
  std::string flow;
};

TEST_F(OldGenerationsOutboundTest, TheRemovedArchivesLeaveTheFlowFile) {
  or_abort(remove_old_generations(run->env, run->cfg, run->st.day_numbers));
  EXPECT_FALSE(dir.exists("D/NODELIST.A70"));
  EXPECT_EQ(dir.read("OUTB/00010000.flo"), "/var/spool/ftn/mail.pkt\n" + dir.host("D/NODELIST.A77") + "\n");
  EXPECT_EQ(names_in("OUTB"), Names{"00010000.flo"});
  EXPECT_EQ(pausing->pauses(), 0);
}

// A generation that cannot be removed ends the run with 254 (it would be
// taken for a current one later); the files that did go leave the flow file
// all the same, and the busy flag is given up.
TEST_F(OldGenerationsOutboundTest, AGenerationThatStaysEndsTheRun) {
  pausing->fail_matching(test::fault_on(test::FaultOp::Remove, "NODELIST.A63"), EIO);
  try {
    or_abort(remove_old_generations(run->env, run->cfg, run->st.day_numbers));
    FAIL() << "the run went on";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_NE(abort.message.find("Unable to remove " + dir.host("D/NODELIST.A63") + " -- Input/output error"),
              std::string::npos)
        << abort.message;
  }
  EXPECT_FALSE(dir.exists("D/NODELIST.A70"));
  EXPECT_TRUE(dir.exists("D/NODELIST.A63"));
  EXPECT_EQ(dir.read("OUTB/00010000.flo"), "/var/spool/ftn/mail.pkt\n" + dir.host("D/NODELIST.A63") + "\n" +
                                               dir.host("D/NODELIST.A77") + "\n");
  EXPECT_EQ(names_in("OUTB"), Names{"00010000.flo"});
}

// While the mailer holds the node's busy flag nothing is removed: after a
// minute the run stops, naming the flag, with files and lines as they were.
TEST_F(OldGenerationsOutboundTest, AHeldBusyFlagKeepsFilesAndLines) {
  dir.write("OUTB/00010000.bsy", "");
  try {
    or_abort(remove_old_generations(run->env, run->cfg, run->st.day_numbers));
    FAIL() << "the run went on";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_NE(abort.message.find("00010000.bsy"), std::string::npos) << abort.message;
  }
  EXPECT_EQ(pausing->pauses(), kBusyFlagWaitSteps);
  EXPECT_EQ(left(), all);
  EXPECT_EQ(dir.read("OUTB/00010000.flo"), flow);
  EXPECT_TRUE(dir.exists("OUTB/00010000.bsy"));
}

}  // namespace
}  // namespace vx
