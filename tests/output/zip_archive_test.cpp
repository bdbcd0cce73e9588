// ARCHIVER ZIP: archives made in process, named with Z in place of A, the
// file added or moved as with ARC, and the clean-up of their generations.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/fatal.h"
#include "output/archive.h"
#include "output/cleanup.h"
#include "support/run_fixture.h"
#include "support/zip_maker.h"
#include "run/run_abort.h"

namespace vx {
namespace {

// Sets the ZIP format and a threshold of 100 bytes, which the files of 300 bytes and more in these
// tests exceed.
class ZipPublishTest : public test::RunTest {
 protected:
  void SetUp() override {
    dir.mkdir("OUT");
    start();
    run->cfg.output_dir = dir.program("OUT");
    run->cfg.archive_threshold = 100;
    run->cfg.archive_format = 'Z';
    run->st.day_numbers = {"007", "365", "358", "351"};
  }
};

TEST_F(ZipPublishTest, NamesAddAndMove) {
  struct Case {
    const char* file;
    ArchiveKind kind;
    const char* archive;
    bool stays;
  };
  // A plain day extension keeps its last two digits after the Z (007 gives Z07), while D07 keeps
  // the D and the last digit (ZD7). The full list stays beside its archive; difference files are
  // moved into theirs, even when passed as a list. The last case meets the archive the first one
  // made.
  const Case cases[] = {
      {"OUT/NODELIST.007", ArchiveKind::List, "OUT/NODELIST.Z07", true},
      {"OUT/NODELIST.D07", ArchiveKind::List, "OUT/NODELIST.ZD7", false},
      {"OUT/NODEDIFF.007", ArchiveKind::Difference, "OUT/NODEDIFF.Z07", false},
      {"WORK/NODELIST.007", ArchiveKind::List, "OUT/NODELIST.Z07", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The path at the end makes the contents differ between cases. The first and last share a
    // member name and an archive, so finding one member with these bytes shows that the old member
    // was replaced, not joined by a second.
    const std::string bytes = std::string(300, 'x') + c.file;
    dir.write(c.file, bytes);
    std::string path = dir.program(c.file);
    ASSERT_EQ(or_abort(make_archive(run->env, run->cfg, run->summary, path, c.kind)), 1);
    // make_archive changes path to name the archive, so the original name has to be taken from the
    // table afterwards.
    EXPECT_EQ(path, dir.program(c.archive));
    EXPECT_EQ(out.take(), dir.shown("\nCreating archive \"" + dir.program(c.archive) + "\" containing \"" +
                              dir.program(c.file) + "\"\n"));
    EXPECT_EQ(dir.exists(c.file), c.stays);
    const auto members = test::read_zip(dir.read(c.archive));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, std::filesystem::path(c.file).filename().string());
    EXPECT_EQ(members[0].data, bytes);
  }
  EXPECT_FALSE(dir.exists("OUT/NODELIST.A07"));
}

// An archive that cannot be made ends the run as with ARC, and the file that
// was to be moved stays.
TEST_F(ZipPublishTest, ArchiveThatCannotBeMadeEndsTheRunAndKeepsTheFile) {
  run->cfg.output_dir = dir.program("NO\\SUCH");
  dir.write("OUT/NODEDIFF.007", std::string(300, 'x'));
  std::string path = dir.program("OUT/NODEDIFF.007");
  try {
    or_abort(make_archive(run->env, run->cfg, run->summary, path, ArchiveKind::Difference));
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    // A failed archive ends the run with 253, not the 254 of a failed transfer or difference.
    EXPECT_EQ(abort.code, 253);
    EXPECT_EQ(abort.message, dir.shown("Unable to create archive \"" + dir.program("NO\\SUCH\\NODEDIFF.Z07") + "\""));
  }
  EXPECT_TRUE(dir.exists("OUT/NODEDIFF.007"));
}

TEST_F(ZipPublishTest, CleanupRemovesZipAndArcGenerations) {
  run->cfg.cleanup = 1;
  run->cfg.outfile_name = "NODELIST";
  run->cfg.outdiff_name = "NODEDIFF";
  // Day 365 appears as 65, or as D and the 5 alone in ZD5 and AD5. ARC names go although the
  // format is ZIP, and lower-case names are matched too.
  const std::vector<std::string> old = {"NODEDIFF.365", "NODEDIFF.Z65", "NODEDIFF.A65", "NODELIST.D65",
                                        "NODELIST.Z65", "NODELIST.ZD5", "NODELIST.A65", "NODELIST.AD5",
                                        "nodelist.z58", "nodediff.z51"};
  // These stay: the plain list of day 365, the archives of the current day 007, and Z44, which
  // matches none of the run's day numbers.
  const std::vector<std::string> kept = {"NODELIST.365", "NODELIST.Z07", "NODEDIFF.Z07", "NODELIST.Z44"};
  for (const auto& n : old) dir.write("OUT/" + n, "x");
  for (const auto& n : kept) dir.write("OUT/" + n, "x");
  or_abort(remove_old_generations(run->env, run->cfg, run->st.day_numbers));
  EXPECT_EQ(names_in("OUT"), std::set<std::string>(kept.begin(), kept.end()));
}

}  // namespace
}  // namespace vx
