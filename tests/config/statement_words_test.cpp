// Statement words taken by their first letters, and quoted paths.
#include <functional>
#include <string>

#include "config/statement_tables.h"
#include "control_fixture.h"
#include "core/keywords.h"

namespace vx::test {
namespace {

// A word that selects a statement without being a leading part of its
// keyword is still taken, with a warning that names what it was taken as.
TEST_F(ControlFileTest, WordTakenByItsFirstLettersIsNamed) {
  struct Case {
    std::string line;
    const char* warning;  // empty: none
    std::function<void(const RunConfig&)> check;
  };
  const Case cases[] = {
      {"PUBLSH FRIDAY", "PUBLSH taken as PUBLISH",
       [](const RunConfig& c) { EXPECT_EQ(c.publish_day, WeekDay::Friday); }},
      {"MESSAGEZ " + messages(), "MESSAGEZ taken as MESSAGES",
       [this](const RunConfig& c) { EXPECT_EQ(c.messages_dir, messages()); }},
      {"CLEANUPP", "CLEANUPP taken as CLEANUP", [](const RunConfig& c) { EXPECT_EQ(c.cleanup, 1); }},
      {"notifyy receipt", "NOTIFYY taken as NOTIFY", [](const RunConfig& c) { EXPECT_EQ(c.message_flags, 0x11); }},
      {"NAMESX LOWER", "NAMESX taken as NAME", [](const RunConfig& c) {
         EXPECT_EQ(c.net_name, "LOWER");
         EXPECT_FALSE(c.lower_case_names);
       }},
      {"makex hub 7 h.txt", "MAKEX taken as MAKE", [](const RunConfig& c) {
         EXPECT_EQ(c.make_kind, 4);
         EXPECT_EQ(c.make_number, 7);
       }},
      // The row the word selected is named, not the first of its number.
      {"SUBMT 2:1/0", "SUBMT taken as SUBMIT",
       [](const RunConfig& c) { EXPECT_EQ(c.submit_address, (NetAddress{2, 1, 0})); }},
      // Leading parts, full keywords and the usual spelling of NETADRESS say nothing.
      {"PUB FRIDAY", "", [](const RunConfig& c) { EXPECT_EQ(c.publish_day, WeekDay::Friday); }},
      {"SUBMIT 2:1/0", "", [](const RunConfig& c) { EXPECT_EQ(c.submit_address, (NetAddress{2, 1, 0})); }},
      {"names lower", "", [](const RunConfig& c) { EXPECT_TRUE(c.lower_case_names); }},
      {"netaddress 2:5/0", "", [](const RunConfig& c) { EXPECT_EQ(c.own_address, (NetAddress{2, 5, 0})); }},
  };
  // One configuration read again for each line: the checks look at what
  // each line sets.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    err_.take();
    EXPECT_EQ(read(base() + "NETADRESS 2:100/0\nMESSAGES " + messages() + "\n" + c.line + "\n"), ControlEnd::kEof)
        << err() << fatal_.message;
    EXPECT_EQ(err(), c.warning[0] == '\0' ? "" : c.line + "\n -- " + c.warning + "\n");
    c.check(cfg());
  }
}

// Whatever rows the table has: a keyword in full is taken without a word,
// the keyword with a letter more is either named or unknown.
TEST_F(ControlFileTest, EveryKeywordWithALetterMoreIsNamedOrUnknown) {
  for (const KeywordEntry* row = statement_keywords(); row->keyword != nullptr; ++row) {
    const std::string keyword = row->keyword;
    SCOPED_TRACE(keyword);
    for (const std::string& word : {keyword, keyword + "Z"}) {
      err_.take();
      std::string line = word;
      const StatementOutcome done = carry_out_statement(statements(), line.data());
      const bool named = err().find("\n -- " + word + " taken as ") != std::string::npos;
      if (word == keyword) {
        EXPECT_FALSE(named) << err();
      } else {
        EXPECT_TRUE(named || done == StatementOutcome::kUnknown) << err();
        if (named) {
          EXPECT_EQ(err().rfind(word + "\n -- " + word + " taken as ", 0), 0u) << err();
        }
      }
    }
  }
}

// The directory and file statements take a quoted argument with blanks in
// it; others take quotes as they are written.
TEST_F(ControlFileTest, QuotedPathsMayHoldBlanks) {
  dir_.mkdir("my tree");
  dir_.mkdir("my tree/master");
  accepted("MAKE NETWORK 100 NET100.TXT\nOUTFILE \"NODELIST\"\nOUTPATH " + output() + "\nMASTER \"" +
           dir_.host("my tree/master") + "\"  ; our data\nCOMMENTS \"" + dir_.host("my tree") +
           "/comments.log\"\nMERGE \"Zone2\"\n");
  EXPECT_EQ(cfg().master_dir, dir_.program("my tree/master"));
  EXPECT_EQ(cfg().outfile_name, "NODELIST");
  EXPECT_EQ(cfg().comments_file, dir_.host("my tree") + "/comments.log");
  EXPECT_EQ(cfg().merge_list, "\"Zone2\"");
}

TEST_F(ControlFileTest, FaultyQuotedPaths) {
  dir_.mkdir("my tree");
  const std::string tree = dir_.host("my tree");
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"MASTER " + tree, "MASTER " + tree + "\n -- Too many parameters\n"},
      {"MASTER \"" + tree, "MASTER \"" + tree + "\n -- No closing quote\n"},
      {"MASTER \"" + tree + "\" more", "MASTER \"" + tree + "\" more\n -- Too many parameters\n"},
      {"NAME \"My Net\"", "NAME \"My Net\"\n -- Too many parameters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    err_.take();
    EXPECT_EQ(refused(base() + c.line + "\n"), c.message);
  }
}

}  // namespace
}  // namespace vx::test
