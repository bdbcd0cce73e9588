// Archives made through the outside archiver: when a file is archived, how
// the archive is named, which command the archiver gets, and what a failing
// archiver does to the run.
#include "output/archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/fatal.h"
#include "support/process.h"
#include "support/run_fixture.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::ScopedEnvVar;

// Runs make_archive on files in a temporary directory and checks its return value, the path it
// hands back, the printed announcement and the command line the archiver received. A shell script
// mostly stands in for the archiver and leaves its arguments in args.txt, which recorded() reads
// and clears. Each test must call start() or start_with_recorder() itself before touching run; the
// archiver variable is set ahead of that. One test uses the real arc program, if present, to prove
// that archives can be unpacked again.
class ArchiveTest : public test::RunTest {
 protected:
  void SetUp() override { dir.mkdir("OUT"); }

  // The archiver is a script that records its arguments, one a line, and
  // ends with the given status.
  void start_with_recorder(int status) {
    const std::string script = dir.host("recorder.sh");
    // The script appends, so two archiver calls before the next recorded() would show up as six
    // lines, not three.
    test::write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + dir.host("args.txt") +
                                 "'\nexit " + std::to_string(status) + "\n");
    // Without the execute permission the script could not be run as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    arc_.set(script);
    start();
  }

  // Hides the base class's start(), so the call inside must be qualified or it would recurse
  // forever. The settings come after it because they are written through run.
  void start() {
    RunTest::start();
    run->cfg.output_dir = dir.program("OUT");
    run->cfg.archive_threshold = 100;
    // Issues a week apart, newest first, across the new year: 7 January 2000 is day 007, and 31
    // December 1999 is day 365.
    run->st.day_numbers = {"007", "365", "358", "351"};
  }

  // Reading also deletes the record, so each call covers only the archiver runs since the last
  // one. An empty result means the archiver was not run.
  std::vector<std::string> recorded() {
    std::vector<std::string> lines;
    if (!dir.exists("args.txt")) return lines;
    std::istringstream in(dir.read("args.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(dir.host("args.txt"));
    return lines;
  }

  static std::string creating_line(const std::string& archive, const std::string& file) {
    return "\nCreating archive \"" + archive + "\" containing \"" + file + "\"\n";
  }

  // Midnight UTC, which agrees with the newest day number, 007, set in start().
  ScopedEnvVar now_{"VORLIX_NOW", "947203200"};  // Friday 7 January 2000
  ScopedEnvVar arc_{"VORLIX_ARC", std::nullopt};
};

TEST_F(ArchiveTest, SizeAgainstThreshold) {
  struct Case {
    const char* what;
    const char* outdiff;
    int size;  // -1: no such file
    bool archived;
  };
  const Case cases[] = {
      {"exactly the threshold stays", "", 100, false},
      {"one byte more is archived", "", 101, true},
      {"with OUTDIFF a small file is archived", "NODEDIFF", 3, true},
      {"a size that cannot be read counts as larger", "", -1, true},
  };
  start_with_recorder(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the file of the case before, otherwise the case with size -1 would find one.
    std::filesystem::remove(dir.host("OUT/NODELIST.007"));
    if (c.size >= 0) dir.write("OUT/NODELIST.007", std::string(static_cast<std::size_t>(c.size), 'x'));
    run->cfg.outdiff_name = c.outdiff;
    // The path is both input and output: it becomes the archive's name when one is made and stays
    // as given otherwise.
    std::string path = dir.program("OUT/NODELIST.007");
    const std::string given = path;

    int made = or_abort(make_archive(run->env, run->cfg, run->summary, path, ArchiveKind::List));

    if (c.archived) {
      EXPECT_EQ(made, 1);
      EXPECT_EQ(path, dir.program("OUT/NODELIST.A07"));
      EXPECT_EQ(out.take(), dir.shown(creating_line(path, given)));
      // Three lines are one call: command word, archive, file. The missing file gets this far too,
      // since the recorder never opens it.
      EXPECT_EQ(recorded().size(), 3u);
    } else {
      EXPECT_EQ(made, 0);
      EXPECT_EQ(path, given);
      EXPECT_EQ(out.take(), "");
      EXPECT_TRUE(recorded().empty());
    }
  }
}

// The archive's extension keeps three characters: 007 becomes A07, and D07 becomes AD7. Full lists
// are added (A), while D07 lists and differences are moved (M). A digit in the switch follows
// whichever letter is chosen, so A5 gives M5 for a difference.
TEST_F(ArchiveTest, ArchiveNameAndCommand) {
  struct Case {
    const char* file;  // below the temporary directory
    ArchiveKind kind;
    const char* arc_digit;
    const char* archive;  // below the temporary directory
    const char* word;
  };
  const Case cases[] = {
      {"OUT/NODELIST.007", ArchiveKind::List, "", "OUT/NODELIST.A07", "A"},
      {"OUT/NODELIST.007", ArchiveKind::List, "5", "OUT/NODELIST.A07", "A5"},
      {"OUT/NODELIST.D07", ArchiveKind::List, "", "OUT/NODELIST.AD7", "M"},
      {"OUT/NODELIST.D07", ArchiveKind::List, "6", "OUT/NODELIST.AD7", "M6"},
      {"OUT/NODEDIFF.007", ArchiveKind::Difference, "", "OUT/NODEDIFF.A07", "M"},
      {"OUT/NODEDIFF.007", ArchiveKind::Difference, "5", "OUT/NODEDIFF.A07", "M5"},
      // A file elsewhere is archived into the output directory.
      {"WORK/NODELIST.007", ArchiveKind::List, "", "OUT/NODELIST.A07", "A"},
  };
  start_with_recorder(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " kind " + std::to_string(static_cast<int>(c.kind)) + " digit " + c.arc_digit);
    // 200 bytes exceed the threshold of 100, so size alone gets the file archived.
    dir.write(c.file, std::string(200, 'x'));
    run->cfg.archive_switch = std::string("A") + c.arc_digit;
    std::string path = dir.program(c.file);

    ASSERT_EQ(or_abort(make_archive(run->env, run->cfg, run->summary, path, c.kind)), 1);

    EXPECT_EQ(path, dir.program(c.archive));
    // The configuration is the same for every archive.
    EXPECT_EQ(run->cfg.archive_switch, std::string("A") + c.arc_digit);
    EXPECT_EQ(out.take(), dir.shown(creating_line(dir.program(c.archive), dir.program(c.file))));
    EXPECT_EQ(recorded(), (std::vector<std::string>{c.word, dir.host(c.archive), dir.host(c.file)}));
  }
}

TEST_F(ArchiveTest, PathInLowerCaseWithSlashesIsHandedInNormalForm) {
  start_with_recorder(0);
  dir.write("OUT/nodelist.007", std::string(200, 'x'));
  std::string path = dir.program("OUT/nodelist.007");
  // Lowers the whole path, directories included, so the lookup has to succeed without regard to
  // case. The cast matters because tolower is undefined for negative char values.
  for (char& ch : path) {
    if (ch == '\\') ch = '/';
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }

  ASSERT_EQ(or_abort(make_archive(run->env, run->cfg, run->summary, path, ArchiveKind::List)), 1);

  EXPECT_EQ(path, dir.program("OUT/NODELIST.A07"));
  EXPECT_EQ(out.take(), dir.shown(creating_line(dir.program("OUT/NODELIST.A07"), dir.program("OUT/NODELIST.007"))));
  // The archiver gets the host's own name of the file.
  EXPECT_EQ(recorded(), (std::vector<std::string>{"A", dir.host("OUT/NODELIST.A07"),
                                                  dir.host("OUT/nodelist.007")}));
}

TEST_F(ArchiveTest, FailingArchiverEndsTheRunAfterTheAnnouncement) {
  start_with_recorder(1);
  dir.write("OUT/NODELIST.007", std::string(200, 'x'));
  std::string path = dir.program("OUT/NODELIST.007");
  const std::string archive = dir.program("OUT/NODELIST.A07");
  try {
    or_abort(make_archive(run->env, run->cfg, run->summary, path, ArchiveKind::List));
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 253);
    EXPECT_EQ(abort.message, dir.shown("Unable to create archive \"" + archive + "\""));
  }
  EXPECT_EQ(out.take(), dir.shown(creating_line(archive, dir.program("OUT/NODELIST.007"))));
  // On failure the caller's path must still name the unarchived file, not the archive that was
  // never made.
  EXPECT_EQ(path, dir.program("OUT/NODELIST.007"));
  EXPECT_TRUE(dir.exists("OUT/NODELIST.007"));
}

TEST_F(ArchiveTest, MissingArchiverProgramEndsTheRun) {
  arc_.set(dir.host("no-such-archiver"));
  start();
  dir.write("OUT/NODELIST.007", std::string(200, 'x'));
  std::string path = dir.program("OUT/NODELIST.007");
  EXPECT_THROW(or_abort(make_archive(run->env, run->cfg, run->summary, path, ArchiveKind::List)), FatalAbort);
}

TEST_F(ArchiveTest, RealArchiverAddsAndMoves) {
  const std::string arc = "/usr/bin/arc";
  if (!std::filesystem::exists(arc)) GTEST_SKIP() << "arc is not installed";
  start();
  std::string list;
  for (int i = 0; i < 40; ++i) list += ";S line " + std::to_string(i) + " of the list\r\n";
  // The DOS end-of-file character closes the list; the comparison after extraction shows that it
  // survives the archive along with the CR LF pairs.
  list += "\x1A";
  dir.write("OUT/NODELIST.007", list);
  dir.write("OUT/NODEDIFF.007", "header\r\nD1\r\nA1\r\nnew\r\n");

  std::string path = dir.program("OUT/NODELIST.007");
  ASSERT_EQ(or_abort(make_archive(run->env, run->cfg, run->summary, path, ArchiveKind::List)), 1);
  EXPECT_TRUE(dir.exists("OUT/NODELIST.007")) << "an added file stays";
  ASSERT_TRUE(dir.exists("OUT/NODELIST.A07"));

  auto listing = test::run_process(arc, {"l", dir.host("OUT/NODELIST.A07")}, dir.host(""));
  EXPECT_EQ(listing.status, 0);
  EXPECT_NE(listing.out.find("NODELIST.007"), std::string::npos) << listing.out;

  // Unpacking into a separate directory keeps the extracted copy apart from the original still in
  // OUT.
  dir.mkdir("X");
  auto extract = test::run_process(arc, {"x", dir.host("OUT/NODELIST.A07")}, dir.host("X"));
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(dir.read("X/NODELIST.007"), list);

  // The difference file has only 21 bytes, below the threshold of 100; a set outdiff_name gets
  // small files archived, as in SizeAgainstThreshold.
  run->cfg.outdiff_name = "NODEDIFF";
  path = dir.program("OUT/NODEDIFF.007");
  ASSERT_EQ(or_abort(make_archive(run->env, run->cfg, run->summary, path, ArchiveKind::Difference)), 1);
  EXPECT_FALSE(dir.exists("OUT/NODEDIFF.007")) << "a moved file is gone";
  auto moved = test::run_process(arc, {"x", dir.host("OUT/NODEDIFF.A07")}, dir.host("X"));
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(dir.read("X/NODEDIFF.007"), "header\r\nD1\r\nA1\r\nnew\r\n");
}

}  // namespace
}  // namespace vx
