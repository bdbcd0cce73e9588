// make install, and the two manual pages it installs: they render without a
// single warning.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::run_process;
using test::TempDir;

const std::string kSource = VORLIX_SOURCE_DIR;

TEST(Install, DestdirAndPrefixPlaceTheProgramAndBothPages) {
  TempDir dest;
  // make puts DESTDIR in front of PREFIX, so the program lands in <dest>/opt/vorlix/bin and the
  // real /opt stays untouched.
  const auto r = run_process("/usr/bin/make", {"-s", "-C", kSource, "install", "DESTDIR=" + dest.path().string(),
                                               "PREFIX=/opt/vorlix", "VORLIX_BIN=" + test::vorlix_binary()},
                             dest.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const fs::path root = dest.path() / "opt/vorlix";
  const fs::path bin = root / "bin/vorlix";
  ASSERT_TRUE(fs::is_regular_file(bin));
  // The mode is octal and compared exactly: a missing or an extra permission bit fails.
  EXPECT_EQ(fs::status(bin).permissions(), static_cast<fs::perms>(0755));
  // Both pages must arrive byte for byte as they are in the source tree.
  EXPECT_EQ(dest.read("opt/vorlix/share/man/man1/vorlix.1"), test::read_file(kSource + "/docs/man/vorlix.1"));
  EXPECT_EQ(dest.read("opt/vorlix/share/man/man5/vorlix.ctl.5"),
            test::read_file(kSource + "/docs/man/vorlix.ctl.5"));
  // The installed program runs.
  const auto version = run_process(bin.string(), {"--version"}, dest.path().string());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Vorlix 1.00\n");
}

class ManualPage : public ::testing::TestWithParam<const char*> {};

TEST_P(ManualPage, RendersWithoutWarnings) {
  const std::string page = kSource + "/docs/man/" + GetParam();
  // A missing groff fails the test rather than skipping it; man, further down, is optional.
  ASSERT_TRUE(fs::exists("/usr/bin/groff")) << "groff is missing: scripts/deps.sh test installs it";
  // -ww turns on all warnings and -z drops the formatted page. Warnings alone need not change the
  // exit status, so standard error must be empty too.
  const auto groff = run_process("/usr/bin/groff", {"-ww", "-man", "-Tutf8", "-z", page}, kSource);
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.err, "");
  if (fs::exists("/usr/bin/man")) {
    // -l reads the page as a local file, not from the installed manuals; cat as the pager keeps
    // the run from waiting for a key.
    const auto man = run_process("/usr/bin/man", {"-l", page}, kSource, {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("NAME"), std::string::npos);
  }
}

// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The words of an alternating-font request (.BR, .IR, ...), quotes taken off
// and font escapes dropped.
std::vector<std::string> request_words(const std::string& rest) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool any = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else if (c == '\\' && i + 2 < rest.size() && rest[i + 1] == 'f') {
      i += 2;  // \fB, \fI, \fR, \fP
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

std::size_t letters_at_end(const std::string& w) {
  std::size_t n = 0;
  while (n < w.size() && std::isalpha(static_cast<unsigned char>(w[w.size() - 1 - n]))) ++n;
  return n;
}

std::size_t letters_at_start(const std::string& w) {
  std::size_t n = 0;
  while (n < w.size() && std::isalpha(static_cast<unsigned char>(w[n]))) ++n;
  return n;
}

// An alternating-font request sets its words without blanks between them:
// two words of prose there run together in the page ("foragenericname").
// A font change inside a word (name.Add) joins a letter or two.
TEST_P(ManualPage, NoWordsRunTogether) {
  const std::string page = kSource + "/docs/man/" + GetParam();
  int number = 0;
  for (const std::string& line : lines_of(test::read_file(page))) {
    ++number;
    if (line.size() < 4 || line[0] != '.' || line[3] != ' ') continue;
    const std::string request = line.substr(1, 2);
    if (request != "BR" && request != "RB" && request != "IR" && request != "RI" && request != "BI" &&
        request != "IB")
      continue;
    const std::vector<std::string> words = request_words(line.substr(4));
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      EXPECT_FALSE(letters_at_end(words[i]) >= 2 && letters_at_start(words[i + 1]) >= 2)
          << GetParam() << ":" << number << ": \"" << words[i] << "\" runs into \"" << words[i + 1] << "\"";
    }
  }
  // As the reader sees it.
  if (fs::exists("/usr/bin/man") && std::string(GetParam()) == "vorlix.1") {
    const auto man = run_process("/usr/bin/man", {"-l", page}, kSource, {{"MANWIDTH", "1000"}, {"MANPAGER", "cat"}});
    std::string flat;
    for (char c : man.out) {
      if (c == ' ' || c == '\n' || c == '\t') {
        if (!flat.empty() && flat.back() != ' ') flat += ' ';
      } else {
        flat += c;
      }
    }
    EXPECT_NE(flat.find("(name.* for a generic name), the file is checked as the kind and number"), std::string::npos)
        << flat;
  }
}

// mandoc's checks find nothing to say: no style fault, no unparsable date.
TEST_P(ManualPage, MandocLintIsClean) {
  ASSERT_TRUE(fs::exists("/usr/bin/mandoc")) << "mandoc is missing: scripts/deps.sh test installs it";
  const auto lint = run_process("/usr/bin/mandoc", {"-Tlint", kSource + "/docs/man/" + GetParam()}, kSource);
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out + lint.err, "");
}

// Each table of the README and the docs has one header row, then its
// separator row, then the rows (a second header row renders as a row of
// the table).
TEST(Docs, TablesHaveOneHeaderRow) {
  for (const char* name : {"README.md", "docs/design.md", "docs/running-weekly.md"}) {
    int number = 0;
    int row_in_table = 0;  // 0 outside a table
    for (const std::string& line : lines_of(test::read_file(kSource + "/" + name))) {
      ++number;
      if (line.empty() || line[0] != '|') {
        row_in_table = 0;
        continue;
      }
      ++row_in_table;
      const bool separator = line.find_first_not_of("|-: ") == std::string::npos;
      EXPECT_EQ(separator, row_in_table == 2) << name << ":" << number << ": " << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, ::testing::Values("vorlix.1", "vorlix.ctl.5"),
                         [](const auto& case_info) {
                           std::string name = case_info.param;
                           // Test names may hold only letters, digits and underscores:
                           // vorlix.ctl.5 becomes vorlix_ctl_5.
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace vx
