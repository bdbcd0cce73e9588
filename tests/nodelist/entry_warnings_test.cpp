// What is said of entries that are published all the same: lines longer
// than older programs read, and names whose high bytes become '?'.
#include "nodelist/entry_warnings.h"

#include <memory>
#include <string>
#include <vector>

#include "nodelist_fixture.h"

namespace vx {
namespace {

// The split tells which names held a high byte: at every level.
class EntryWarnings : public test::NodelistLevelTest {
 protected:
  // The warnings of one line, split as the processing splits it.
  std::vector<std::string> warnings_of(const std::string& text) {
    EXPECT_EQ(split(text), Severity::kNone) << error();
    std::vector<EntryFault> found;
    add_entry_warnings(fields(), high_names, found);
    // The quick test agrees with what is said.
    EXPECT_EQ(entry_has_warnings(fields(), high_names), !found.empty());
    std::vector<std::string> texts;
    for (const EntryFault& f : found) {
      EXPECT_EQ(f.severity, Severity::kNone);
      texts.push_back(f.text);
    }
    return texts;
  }

  // A node line whose published form has exactly n characters (n >= 40).
  static std::string node_of_length(std::size_t n) {
    const std::string head = ",1,Node,Town,Op,1-234-567,9600,";
    return head + std::string(n - head.size(), 'X');
  }
};

VX_AT_EVERY_LEVEL(EntryWarnings);

std::string long_entry(std::size_t n) {
  return "Entry of " + std::to_string(n) + " characters; older programs read 159 at most";
}

TEST_P(EntryWarnings, LongEntriesByTheirPublishedLength) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> expected;
  };
  const std::string node159 = node_of_length(159);
  const Case cases[] = {
      {"159 characters", node159, {}},
      {"160 characters", node_of_length(160), {long_entry(160)}},
      {"300 characters", node_of_length(300), {long_entry(300)}},
      // Written shorter than it is published: the keyword H is Host, and
      // empty names are -Unknown-.
      {"published keyword", "H" + node159.substr(0, 156), {long_entry(160)}},
      {"unknown names", ",1,,,," + node159.substr(16) + "XXXXX", {long_entry(154 + 27)}},
      // Blanks around the fields are not published.
      {"trimmed", node159.substr(0, 31) + "  " + node159.substr(31) + "   ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(warnings_of(c.line), c.expected) << published();
  }
  EXPECT_EQ(published().size(), 159u);
}

TEST_P(EntryWarnings, HighBytesInTheNamesAreNamedOncePerEntry) {
  struct Case {
    const char* line;
    const char* expected;  // "" for none
  };
  const Case cases[] = {
      {",1,M\x81ller_BBS,Town,Op,1-234-567,9600", "system name"},
      {",1,Box,K\xf6ln,J\xfcrgen,1-234-567,9600", "location and sysop name"},
      {",1,\xe9t\xe9,\xe9t\xe9,\xe9t\xe9,1-234-567,9600,CM", "system name, location and sysop name"},
      {",1,Box,Town,Op,1-234-567,9600,CM,U\xe9", ""},  // the flags are not rewritten
      {",1,Box,Town,Op,1-234-567,9600,CM", ""},
      // Names with blanks are rewritten too: a high byte beside a blank, at
      // either end of a long name, and a '?' written as such (no warning).
      {",1,Big Box,Köln am Rhein,Op,1-234-567,9600", "location"},
      {",1,é long name of a system,Town,A sysop name of more than 16ü,1-2-3,300", "system name and sysop name"},
      {",1,  é  ,Town,Op,1-2-3,300", "system name"},
      {",1,Box?,Who? Knows,Op?,1-2-3,300", ""},
      // The keyword, number, phone and baud rate as read are not names.
      {"éHost,1,Box,Town,Op,1-2-3,300", nullptr},
      {",1,Box,Town,Op,1-2-3é,300", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.expected == nullptr) {
      // Refused by their own check, with nothing said of the names.
      EXPECT_EQ(split(c.line), Severity::kRefused);
      EXPECT_EQ(high_names, 0u);
      continue;
    }
    const std::vector<std::string> found = warnings_of(c.line);
    if (c.expected[0] == '\0') {
      EXPECT_TRUE(found.empty()) << found.front();
    } else {
      EXPECT_EQ(found, (std::vector<std::string>{std::string("Characters above 127 in the ") + c.expected +
                                                 " are published as \"?\""}));
    }
  }
  // The replacement itself is kept.
  warnings_of(",1,M\x81ller_BBS,Town,Op,1-234-567,9600");
  EXPECT_EQ(published(), ",1,M?ller_BBS,Town,Op,1-234-567,9600,");
}

TEST(HighByte, FoundWhereverItStands) {
  for (std::size_t n = 1; n <= 40; ++n) {
    for (std::size_t at = 0; at < n; ++at) {
      std::string text(n, 'a');
      EXPECT_FALSE(has_high_byte(text.data(), n));
      text[at] = '\x80';
      EXPECT_TRUE(has_high_byte(text.data(), n)) << n << " " << at;
      EXPECT_FALSE(has_high_byte(text.data(), at));
    }
  }
}

}  // namespace
}  // namespace vx
