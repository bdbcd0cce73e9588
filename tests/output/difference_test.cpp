// make_difference over real files: naming by size and threshold, the copy
// under the OUTDIFF name, the reference line and CR LF line ends, the cases
// that make no file, and the real applier rebuilding the new list.
#include "output/difference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "intake/receive.h"
#include "output/diff_support.h"
#include "core/fatal.h"
#include "core/crc16.h"
#include "support/fault_env.h"
#include "support/run_fixture.h"
#include "run/run_abort.h"

namespace vx {
namespace {

using test::crlf_lines;

// A list as the list frame writes it, dated Friday 5 January 2001.
std::string difference_make_list(const std::string& day, const std::vector<std::string>& lines) {
  return test::list_with_crc("Friday, January 5, 2001", day, lines);
}

// The line for a given number is the same whichever range it comes from, so two calls with
// overlapping ranges share lines: entries(0, 3) and entries(1, 3) have 1 and 2 in common. The
// tests rely on this to know which lines a difference must keep.
std::vector<std::string> entries(int from, int count) {
  std::vector<std::string> lines;
  for (int i = from; i < from + count; ++i) {
    // Number 150 gives ",150,Node_50,Some_Place,Some_Sysop,1-555-1150,9600,CM,XA". Node names
    // repeat after 1000 lines and phone numbers after 9000, so it is the leading number that keeps
    // the lines of a long list distinct.
    lines.push_back("," + std::to_string(i) + ",Node_" + std::to_string(i * 7 % 1000) +
                    ",Some_Place,Some_Sysop,1-555-" + std::to_string(1000 + i % 9000) + ",9600,CM,XA");
  }
  return lines;
}

// Prepares a run whose new list is day 005 and whose previous issue is day 363, both in OUT.
// Neither list is written here, so each test chooses which of them exist and what they hold.
class DifferenceTest : public test::RunTest {
 protected:
  void SetUp() override {
    dir.mkdir("OUT");
    start();
    run->cfg.output_dir = dir.program("OUT");
    run->cfg.outfile_name = "NODELIST";
    // Ten bytes is less than any list with a dated header, so a difference file is made unless a
    // test raises the threshold or leaves a list empty.
    run->cfg.diff_threshold = 10;
    run->st.day_numbers = {"005", "363", "356", "349"};
    list_path = new_path();
  }

  std::string new_path() const { return dir.program("OUT/NODELIST.005"); }
  std::string old_path() const { return dir.program("OUT/NODELIST.363"); }
  std::string diff_path() const { return dir.program("OUT/NODELIST.D05"); }
  std::string creating() const {
    return "\nCreating difference file \"" + diff_path() + "\" from \"" + old_path() + "\" and \"" + new_path() +
           "\"\n";
  }

  // Passed to make_difference as the new list's path and changed by it: when the result has
  // DIFF_REPLACES_LIST it names the difference file afterwards, otherwise it still names the list.
  std::string list_path;
};

TEST_F(DifferenceTest, IdenticalListsGiveTheReferenceLineAndOneKeep) {
  // The same text, header included, goes into both files, so even the first line can be kept.
  std::string list = difference_make_list("363", entries(0, 5));
  dir.write("OUT/NODELIST.363", list);
  dir.write("OUT/NODELIST.005", list);
  EXPECT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_REPLACES_LIST);
  EXPECT_EQ(list_path, diff_path());
  std::string header = list.substr(0, list.find('\n') + 1);
  // C6 counts the header as well as the five entries. The header stands once more in front as the
  // reference line, which is not a command.
  EXPECT_EQ(dir.read("OUT/NODELIST.D05"), header + "C6\r\n");
  EXPECT_EQ(out.data(), dir.shown(creating()));
  EXPECT_EQ(err.data(), "");
}

TEST_F(DifferenceTest, NewHeaderAndCopyrightLinesAreInsertedInFull) {
  std::vector<std::string> copyright = {";S Copyright 2001", ";S All rights kept"};
  std::vector<std::string> old_lines = copyright;
  std::vector<std::string> new_lines = copyright;
  for (const std::string& l : entries(0, 4)) old_lines.push_back(l), new_lines.push_back(l);
  new_lines.push_back(",99,Appended,Place,Sysop,-Unpublished-,9600,");
  std::string old_list = difference_make_list("363", old_lines);
  std::string new_list = difference_make_list("005", new_lines);
  dir.write("OUT/NODELIST.363", old_list);
  dir.write("OUT/NODELIST.005", new_list);
  run->st.copyright_lines = 2;
  ASSERT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_REPLACES_LIST);
  std::string old_header = old_list.substr(0, old_list.find('\n') + 1);
  std::string new_header = new_list.substr(0, new_list.find('\n') + 1);
  EXPECT_EQ(dir.read("OUT/NODELIST.D05"), old_header + "D1\r\nA3\r\n" + new_header + crlf_lines(copyright) +
                                              "D2\r\nC4\r\nA1\r\n" + crlf_lines({new_lines.back()}));
}

TEST_F(DifferenceTest, ShortReferenceLineWithoutLineFeedGetsOne) {
  // A one-line previous issue without a line end: the first command must
  // still stand on a line of its own.
  dir.write("OUT/NODELIST.363", "H");
  dir.write("OUT/NODELIST.005", "H\r\nX\r\n");
  // The new list is six bytes long, so the fixture's threshold of 10 would make no file.
  run->cfg.diff_threshold = 1;
  ASSERT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_REPLACES_LIST);
  // D1 uses up the single old line and A2 brings both new ones, so H is sent again even though its
  // text is in both lists.
  EXPECT_EQ(dir.read("OUT/NODELIST.D05"), "H\r\nD1\r\nA2\r\nH\r\nX\r\n");
}

TEST_F(DifferenceTest, ListOfExactlyTheThresholdMakesNoFile) {
  std::string list = difference_make_list("005", entries(0, 3));
  dir.write("OUT/NODELIST.363", difference_make_list("363", entries(0, 2)));
  dir.write("OUT/NODELIST.005", list);
  // A list has to be larger than the threshold, not equal to it, for a difference file to be made.
  run->cfg.diff_threshold = static_cast<std::uint32_t>(list.size());
  EXPECT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_NONE);
  EXPECT_EQ(list_path, new_path());
  EXPECT_FALSE(dir.exists("OUT/NODELIST.D05"));
  EXPECT_EQ(out.data() + err.data(), "");
}

TEST_F(DifferenceTest, SmallListWithOutdiffNameGetsThatNameOnly) {
  std::string list = difference_make_list("005", entries(0, 3));
  dir.write("OUT/NODELIST.363", difference_make_list("363", entries(0, 2)));
  dir.write("OUT/NODELIST.005", list);
  run->cfg.diff_threshold = static_cast<std::uint32_t>(list.size());
  run->cfg.outdiff_name = "NODEDIFF";
  // The result is a set of flags. Here the OUTDIFF name is given without a difference file, so
  // list_path must go on naming the list.
  EXPECT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_NAMED_OUTDIFF);
  EXPECT_EQ(list_path, new_path());
  EXPECT_TRUE(dir.exists("OUT/NODEDIFF.005"));
  EXPECT_FALSE(dir.exists("OUT/NODELIST.D05"));
}

TEST_F(DifferenceTest, LargeListWithOutdiffNameIsCopiedUnderIt) {
  dir.write("OUT/NODELIST.363", difference_make_list("363", entries(0, 3)));
  // The old list has entries 0 to 2 and the new one 1 to 3, so one entry goes, two stay and one is
  // added. Both flags are then set, and the OUTDIFF file must equal the difference file byte for
  // byte.
  dir.write("OUT/NODELIST.005", difference_make_list("005", entries(1, 3)));
  run->cfg.outdiff_name = "NODEDIFF";
  EXPECT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_REPLACES_LIST | DIFF_NAMED_OUTDIFF);
  EXPECT_EQ(list_path, diff_path());
  ASSERT_TRUE(dir.exists("OUT/NODEDIFF.005"));
  EXPECT_EQ(dir.read("OUT/NODEDIFF.005"), dir.read("OUT/NODELIST.D05"));
  EXPECT_EQ(out.data(), dir.shown(creating() + "Copying \"" + diff_path() + "\" to \"" + dir.program("OUT/NODEDIFF.005") +
                            "\"\n"));
}

TEST_F(DifferenceTest, MissingPreviousIssueMakesNoFile) {
  dir.write("OUT/NODELIST.005", difference_make_list("005", entries(0, 3)));
  // A missing previous issue is reported on the error stream and the run goes on, unlike a missing
  // new list, which ends it with code 254.
  EXPECT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_NONE);
  EXPECT_EQ(err.data(), dir.shown("\nOld file \"" + old_path() + "\" does not exist, no difference file made\n"));
  EXPECT_EQ(out.data(), "");
  EXPECT_FALSE(dir.exists("OUT/NODELIST.D05"));
  EXPECT_EQ(list_path, new_path());
}

TEST_F(DifferenceTest, EmptyListRemovesTheDifferenceFile) {
  for (bool old_empty : {false, true}) {
    SCOPED_TRACE(old_empty ? "old empty" : "new empty");
    std::string list = difference_make_list("005", entries(0, 3));
    // 0x1A is the DOS end-of-file mark, so this file is one byte long but has no lines when read
    // as text.
    dir.write("OUT/NODELIST.363", old_empty ? std::string("\x1A") : list);
    dir.write("OUT/NODELIST.005", old_empty ? list : std::string());
    list_path = new_path();
    EXPECT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_NONE);
    EXPECT_FALSE(dir.exists("OUT/NODELIST.D05"));
    EXPECT_EQ(list_path, new_path());
    EXPECT_EQ(out.data() + err.data(), "");
  }
}

TEST_F(DifferenceTest, FilesThatCannotBeOpenedEndTheRun) {
  dir.write("OUT/NODELIST.363", difference_make_list("363", entries(0, 3)));
  try {
    or_abort(make_difference(run->env, run->cfg, run->st, list_path));  // the new list is missing: its size counts as larger
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_EQ(abort.message, dir.shown("Unable to open new node list -- \"" + new_path() + "\"\n"));
  }
  // The new list must exist now, or the second call would end at the same place as the first and
  // never reach the creation of the difference file.
  dir.write("OUT/NODELIST.005", difference_make_list("005", entries(0, 3)));
  // list_path still names the list in OUT; it is the difference file whose place follows
  // output_dir.
  run->cfg.output_dir = dir.program("MISSING");
  try {
    or_abort(make_difference(run->env, run->cfg, run->st, list_path));
    FAIL() << "no abort";
  } catch (const FatalAbort& abort) {
    EXPECT_EQ(abort.code, 254);
    EXPECT_EQ(abort.message,
              dir.shown("Unable to create difference file -- \"" + dir.program("MISSING/NODELIST.D05") + "\"\n"));
  }
}

// Every operation of a difference run failing in turn: a run that ends
// leaves no temporary difference file behind, nor a difference file unless
// only the directory sync after its rename failed.
TEST_F(DifferenceTest, AnAbortLeavesNoTemporaryFile) {
  dir.write("OUT/NODELIST.363", difference_make_list("363", entries(0, 300)));
  std::vector<std::string> changed = entries(0, 300);
  changed[150] = ",150,Changed,Place,Sysop,-Unpublished-,9600,";
  dir.write("OUT/NODELIST.005", difference_make_list("005", changed));
  const auto before = files_in("OUT");
  // Makes one complete run in which operation number "at" fails with EIO, or none fails when it is
  // 0. The environment goes out through a reference, set before the work starts, because an abort
  // leaves this function by exception and the caller still has to ask which operation failed. The
  // settings of SetUp are repeated after start.
  auto attempt = [&](long at, test::FaultEnv*& faults) {
    auto wrapped = std::make_unique<test::FaultEnv>(make_posix_env(&out, &err));
    // Taken before the move into start, which leaves wrapped empty. The run owns the environment,
    // so the pointer serves until the next attempt.
    faults = wrapped.get();
    if (at != 0) faults->fail_at(at, EIO);
    start(std::move(wrapped));
    run->cfg.output_dir = dir.program("OUT");
    run->cfg.outfile_name = "NODELIST";
    run->cfg.diff_threshold = 10;
    run->st.day_numbers = {"005", "363", "356", "349"};
    list_path = new_path();
    return or_abort(make_difference(run->env, run->cfg, run->st, list_path));
  };
  test::FaultEnv* faults = nullptr;
  // The run without a fault shows that the inputs do make a file, and its operation count is the
  // upper bound of the loop below.
  attempt(0, faults);
  ASSERT_TRUE(dir.exists("OUT/NODELIST.D05"));
  const long operations = faults->operations();
  int aborts = 0;
  for (long at = 1; at <= operations; ++at) {
    // Removes what an earlier attempt left; otherwise an old difference file would be taken for
    // one left by this abort.
    std::filesystem::remove(dir.path() / "OUT" / "NODELIST.D05");
    try {
      attempt(at, faults);
      // Some failures do not end the run. The rule about leftovers is for runs that abort, so
      // these are passed over.
      continue;
    } catch (const FatalAbort& abort) {
      EXPECT_EQ(abort.code, 254) << abort.message;
    }
    ++aborts;
    auto after = files_in("OUT");
    // A directory that cannot be synced fails the run once the file has its
    // name: the file is there, whole, and nothing else is.
    if (faults->fired_on().rfind("sync dir", 0) == 0) {
      EXPECT_EQ(after.count("NODELIST.D05"), 1u) << "after " << faults->fired_on();
      after.erase("NODELIST.D05");
    }
    EXPECT_EQ(after, before) << "after " << faults->fired_on();
  }
  // Without this the test would pass if no injected fault ever led to an abort.
  EXPECT_GT(aborts, 3);
}

TEST_F(DifferenceTest, ManyChunksRebuildTheNewListThroughTheApplier) {
  // 40000 lines: three chunks, with changes at the chunk ends.
  std::vector<std::string> old_lines = entries(0, 40000);
  std::vector<std::string> new_lines = old_lines;
  // Entries 16190 to 16194 go, then copies of entries 100 to 109 come in at 16205. From 16215 on,
  // a line therefore stands five places later than in the old list.
  new_lines.erase(new_lines.begin() + 16190, new_lines.begin() + 16195);
  new_lines.insert(new_lines.begin() + 16205, old_lines.begin() + 100, old_lines.begin() + 110);
  // Because of that shift the line replaced here is old entry 32394, and the old entry 32399 still
  // follows five lines further on.
  new_lines[32399] = ",32399,Changed,Place,Sysop,-Unpublished-,9600,";
  new_lines.push_back(",40000,Appended,Place,Sysop,-Unpublished-,9600,");
  std::string old_list = difference_make_list("363", old_lines);
  std::string new_list = difference_make_list("005", new_lines);
  dir.write("OUT/NODELIST.363", old_list);
  dir.write("OUT/NODELIST.005", new_list);
  ASSERT_EQ(or_abort(make_difference(run->env, run->cfg, run->st, list_path)), DIFF_REPLACES_LIST);

  std::string diff = dir.read("OUT/NODELIST.D05");
  std::string reference;
  std::string body;
  test::split_reference(diff, reference, body);
  EXPECT_EQ(reference, test::as_text(old_list.substr(0, old_list.find('\n') + 1)));
  // The commands are applied twice by separate code: here by the test's own applier, whose error
  // tells what went wrong, and below by the one the program uses.
  test::Applied applied = test::apply_commands(old_list, body);
  ASSERT_TRUE(applied.ok) << applied.error;
  EXPECT_EQ(applied.text, test::as_text(new_list));

  // The intake's applier checks the CRC of the rebuilt list.
  Status why;
  std::unique_ptr<Stream> base = env->open(old_path(), Access::Read, StreamMode::Text, why);
  ASSERT_TRUE(base);
  std::string rebuilt = dir.program("OUT/REBUILT.005");
  // list_path names the difference file by now, so it is the input here, while the old list is
  // handed over as an open stream that the call takes over.
  const Result<bool> applied_here = apply_difference_file(run->env, std::move(base), list_path, rebuilt);
  ASSERT_TRUE(applied_here.ok() && applied_here.value()) << applied_here.status().message();
  EXPECT_EQ(dir.read("OUT/REBUILT.005"), new_list);
}

}  // namespace
}  // namespace vx
