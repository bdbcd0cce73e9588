// The field checks, the baud-rate table and the splitting of entry lines.
#include <string>
#include <vector>

#include "nodelist/baud_rates.h"
#include "nodelist/entry_fields.h"
#include "nodelist_fixture.h"

namespace vx {
namespace {

using test::NodelistLevelTest;

using FieldTest = NodelistLevelTest;
VX_AT_EVERY_LEVEL(FieldTest);

// Runs one field check on a modifiable copy of text; returns the check's
// severity, with the fault in fault and the field's final text in
// *result_text.
Severity run_check(const RunConfig& cfg, EntryFault& fault, FieldCheck check, const std::string& text, int& kind, int& number,
              std::string* result_text = nullptr) {
  // The checks rewrite text where it stands, so they get a writable copy. Longer text is cut to
  // fit, and since copy() adds no terminator, one is written below. The next call overwrites this
  // static buffer, so the result is handed out as a std::string of its own.
  static char buffer[kLineBufferSize];
  text.copy(buffer, sizeof buffer - 1);
  const std::size_t length = std::min(text.size(), sizeof buffer - 1);
  buffer[length] = '\0';
  std::string_view field(buffer, length);
  // field, kind and number can come back changed. An empty text field returns as "-Unknown-", so
  // the view itself is replaced, not just the characters under it. The keyword check sets kind;
  // the number and phone checks read it.
  fault = check(cfg, field, kind, number);
  if (result_text) *result_text = field;
  return fault.severity;
}

TEST_P(FieldTest, KeywordsSelectKindsByLeadingPart) {
  struct Case {
    const char* word;
    int kind;
  };
  // Where several keywords share a beginning, one of them gets it: H and HO mean Host, so Hub
  // needs HU and Hold needs HOL; P and PR mean Pvt, so Point needs PO. A word that runs on past
  // its keyword, such as HOSTS, matches nothing.
  const Case cases[] = {
      {"", ENTRY_NODE},       {"GLOBAL", ENTRY_GLOBAL}, {"G", ENTRY_GLOBAL},
      {"Zone", ENTRY_ZONE},   {"R", ENTRY_REGION},      {"H", ENTRY_HOST},
      {"HO", ENTRY_HOST},     {"host", ENTRY_HOST},     {"HU", ENTRY_HUB},
      {"HOL", ENTRY_HOLD},    {"P", ENTRY_PVT},         {"PR", ENTRY_PVT},
      {"Pvt", ENTRY_PVT},     {"PRIVATE", ENTRY_PVT},   {"PO", ENTRY_POINT},
      {"O", ENTRY_OGATE},     {"D", ENTRY_DOWN},        {"K", ENTRY_DOWN},
      {"Kenl", ENTRY_DOWN},   {"KENNEL", ENTRY_DOWN},   {"HOSTS", ENTRY_INVALID},
      {"POINTS", ENTRY_INVALID}, {"NODE", ENTRY_INVALID}, {"ZONEX", ENTRY_INVALID},
      {"X", ENTRY_INVALID},
  };
  for (const Case& c : cases) {
    // Start values that tell a written result from an untouched one: the check has to set kind and
    // leave number at -99.
    int k = -99, n = -99;
    std::string text;
    const Severity r = run_check(run.cfg, fault, check_keyword_field, c.word, k, n, &text);
    EXPECT_EQ(k, c.kind) << '"' << c.word << '"';
    EXPECT_EQ(r, c.kind == ENTRY_INVALID ? Severity::kRefused : Severity::kNone) << c.word;
    EXPECT_EQ(n, -99);
  }
  int k = 0, n = 0;
  std::string text;
  EXPECT_EQ(run_check(run.cfg, fault, check_keyword_field, "hosts", k, n, &text), Severity::kRefused);
  EXPECT_EQ(text, "HOSTS");
  EXPECT_EQ(error(), "Invalid keyword -- \"HOSTS\"");
}

TEST_P(FieldTest, NumberField) {
  struct Case {
    int kind;
    const char* text;
    Severity result;
    const char* published;  // or the message
    int value;
  };
  // The value is stored even when the field is refused: 12x leaves 12 and R1 leaves 0. Zero is
  // refused however it is written. Leading zeros are dropped from the published text, but a plus
  // sign stays, and a number too large for int keeps its digits in the text while the value stops
  // at 2147483647.
  const Case cases[] = {
      {ENTRY_HOST, "12", Severity::kNone, "12", 12},
      {ENTRY_HOST, "+12", Severity::kNone, "+12", 12},
      {ENTRY_NODE, "0012", Severity::kNone, "12", 12},
      {ENTRY_NODE, "-5", Severity::kNone, "-5", -5},
      {ENTRY_NODE, "12.5", Severity::kNone, "12.5", 12},
      {ENTRY_NODE, "123456789", Severity::kNone, "123456789", 123456789},
      {ENTRY_NODE, "2147483647", Severity::kNone, "2147483647", 2147483647},
      {ENTRY_NODE, "99999999999", Severity::kNone, "99999999999", 2147483647},  // held at the largest int
      {ENTRY_NODE, "12345678x", Severity::kRefused, "Invalid Node number -- \"12345678x\"", 12345678},
      {ENTRY_NODE, "", Severity::kRefused, "Invalid Node number -- \"\"", -99},  // number left as it was
      {ENTRY_ZONE, "0", Severity::kRefused, "Invalid Zone number -- \"0\"", 0},
      {ENTRY_HOLD, "000", Severity::kRefused, "Invalid Node number -- \"000\"", 0},
      {ENTRY_HOST, "1 2", Severity::kRefused, "Invalid Network number -- \"1 2\"", 1},
      {ENTRY_HOST, "12x", Severity::kRefused, "Invalid Network number -- \"12x\"", 12},
      {ENTRY_HUB, "1+2", Severity::kRefused, "Invalid Hub number -- \"1+2\"", 1},
      {ENTRY_REGION, "R1", Severity::kRefused, "Invalid Region number -- \"R1\"", 0},
      {ENTRY_POINT, "", Severity::kRefused, "Invalid Point number -- \"\"", -99},
      {ENTRY_OGATE, "x", Severity::kRefused, "Invalid Node number -- \"x\"", 0},
      {ENTRY_GLOBAL, "x", Severity::kRefused, "Invalid  number -- \"x\"", 0},
  };
  for (const Case& c : cases) {
    int k = c.kind, n = -99;
    std::string text;
    EXPECT_EQ(run_check(run.cfg, fault, check_number_field, c.text, k, n, &text), c.result) << c.text;
    EXPECT_EQ(n, c.value) << c.text;
    EXPECT_EQ(c.result == Severity::kNone ? text : error(), c.published) << c.text;
  }
}

TEST_P(FieldTest, TextFields) {
  struct Case {
    std::string text;
    std::string published;
  };
  // A space becomes an underscore but a tab does not, and each byte above 127 becomes one question
  // mark, so a field that is not empty keeps its length.
  const Case cases[] = {
      {"Sys Op", "Sys_Op"},
      {"", "-Unknown-"},
      {"a\tb", "a\tb"},  // other blanks inside stay
      {"Caf\xE9 M\xFCller", "Caf?_M?ller"},
  };
  for (const Case& c : cases) {
    int k = ENTRY_NODE, n = 0;
    std::string text;
    EXPECT_EQ(run_check(run.cfg, fault, check_text_field, c.text, k, n, &text), Severity::kNone);
    EXPECT_EQ(text, c.published);
  }
}

TEST_P(FieldTest, PhoneField) {
  struct Case {
    int kind;
    int min_parts;
    const char* phone;
    const char* result;  // "" accepted, else the message
    const char* published = nullptr;  // when accepted and changed
  };
  // A mark for cases whose message is built from the phone number itself. The loop compares the
  // pointers, not the characters, so a case must name kFewer3; another literal with the same
  // letters may have another address and would then be taken as the message.
  const char* kFewer3 = "fewer3";
  // The number before a bracket and the one inside are counted apart: 1-800-555[1-2] has three
  // parts and two, so it fails at 3. The characters / and : stand just before 0 and just after 9
  // in ASCII and test both ends of the digit range. 1-23-456-7890123 is exactly 16 characters
  // long, 12-34-567-8901234 is 17. Kind decides too: a Pvt entry gets -Unpublished- whatever was
  // given, and a Hold entry passes with text that is no number.
  const Case cases[] = {
      {ENTRY_NODE, 3, "1-800-555", ""},
      {ENTRY_NODE, 3, "800-555", "Phone number \"800-555\" has fewer than 3 parts"},
      {ENTRY_NODE, 3, "1-800-555-", "Invalid phone number -- \"1-800-555-\""},
      {ENTRY_NODE, 3, "1--800-555", "Invalid phone number -- \"1--800-555\""},
      {ENTRY_NODE, 3, "-1-800-555", "Invalid phone number -- \"-1-800-555\""},
      {ENTRY_NODE, 3, "1-800-555[1-800-556]", ""},
      {ENTRY_NODE, 3, "1-800-555[1-2]", kFewer3},
      {ENTRY_NODE, 3, "1-2[1-800-556]", kFewer3},
      {ENTRY_NODE, 3, "", "Invalid phone number -- \"\""},
      {ENTRY_NODE, 3, "-Unpublished-", "Invalid phone number -- \"-Unpublished-\""},
      {ENTRY_NODE, 3, "1 800 555", "Invalid phone number -- \"1 800 555\""},
      {ENTRY_NODE, 3, "1-800-555x", "Invalid phone number -- \"1-800-555x\""},
      // Brackets: one '[' after a group, one ']' as the last character.
      {ENTRY_NODE, 3, "1-800-555[1-800-556]7", "Invalid phone number -- \"1-800-555[1-800-556]7\""},
      {ENTRY_NODE, 3, "1-800-555[1-800-556]-", "Invalid phone number -- \"1-800-555[1-800-556]-\""},
      {ENTRY_NODE, 3, "1-800-555[1-800-556", "Invalid phone number -- \"1-800-555[1-800-556\""},
      {ENTRY_NODE, 3, "1-2-3]4-5-6", "Invalid phone number -- \"1-2-3]4-5-6\""},
      {ENTRY_NODE, 3, "1-2-3[4-5-6[7-8-9]", "Invalid phone number -- \"1-2-3[4-5-6[7-8-9]\""},
      {ENTRY_NODE, 3, "[1-2-3]", "Invalid phone number -- \"[1-2-3]\""},
      {ENTRY_NODE, 3, "1-2-3[-4-5-6]", "Invalid phone number -- \"1-2-3[-4-5-6]\""},
      {ENTRY_NODE, 3, "1-2-3[]", "Invalid phone number -- \"1-2-3[]\""},
      {ENTRY_NODE, 3, "1-2-3[4-5-6]]", "Invalid phone number -- \"1-2-3[4-5-6]]\""},
      {ENTRY_NODE, 3, "1-2-3[4-5-6-]", "Invalid phone number -- \"1-2-3[4-5-6-]\""},
      {ENTRY_NODE, 4, "1-234-567-890", ""},
      {ENTRY_NODE, 4, "1-800-555", "Phone number \"1-800-555\" has fewer than 4 parts"},
      {ENTRY_NODE, 1, "5551234", ""},
      // Numbers of up to sixteen characters are looked at all at once.
      {ENTRY_NODE, 3, "1-23-456-7890123", ""},
      {ENTRY_NODE, 3, "12-34-567-8901234", ""},
      {ENTRY_NODE, 3, "1-23-456-789012-", "Invalid phone number -- \"1-23-456-789012-\""},
      {ENTRY_NODE, 5, "1-23-456-7890123", "Phone number \"1-23-456-7890123\" has fewer than 5 parts"},
      {ENTRY_NODE, 3, "1-2-3-4-5-6-7-8-", "Invalid phone number -- \"1-2-3-4-5-6-7-8-\""},
      {ENTRY_NODE, 3, "1-2-3/4", "Invalid phone number -- \"1-2-3/4\""},
      {ENTRY_NODE, 3, "1-2-3:4", "Invalid phone number -- \"1-2-3:4\""},
      {ENTRY_HOST, 3, "-UNPUBLISHED-", "Invalid phone number -- \"-UNPUBLISHED-\""},
      {ENTRY_PVT, 3, "1-2", "", "-Unpublished-"},
      {ENTRY_PVT, 3, "", "", "-Unpublished-"},
      {ENTRY_DOWN, 3, "", ""},
      {ENTRY_HOLD, 3, "not a phone", ""},
      {ENTRY_POINT, 3, "-UNPUBLISHED-", ""},
      {ENTRY_POINT, 3, "-unpublished-", ""},
      {ENTRY_POINT, 3, "1-2-3", ""},
      {ENTRY_POINT, 3, "1-2", "Phone number \"1-2\" has fewer than 3 parts"},
  };
  for (const Case& c : cases) {
    run.cfg.min_phone_parts = c.min_parts;
    int k = c.kind, n = 0;
    std::string text;
    const Severity r = run_check(run.cfg, fault, check_phone_field, c.phone, k, n, &text);
    std::string expected = c.result;
    if (c.result == kFewer3) expected = "Phone number \"" + std::string(c.phone) + "\" has fewer than 3 parts";
    if (expected.empty()) {
      EXPECT_EQ(r, Severity::kNone) << c.phone << ": " << error();
      EXPECT_EQ(text, c.published ? c.published : c.phone);
    } else {
      EXPECT_EQ(r, Severity::kRefused) << c.phone;
      EXPECT_EQ(error(), expected);
    }
  }
}

TEST_P(FieldTest, BaudRateLeadingPartsOfTheTable) {
  struct Case {
    const char* rate;
    Severity result;
  };
  // A rate passes when it is the beginning of a table entry: 3 of 300, 96 of 9600, and the empty
  // field of any entry. 301 shares two digits with 300 but begins nothing.
  const Case cases[] = {{"300", Severity::kNone},     {"9600", Severity::kNone},     {"24", Severity::kNone},
                        {"96", Severity::kNone},      {"3", Severity::kNone},        {"", Severity::kNone},
                        {"301", Severity::kRefused},  {"19200", Severity::kRefused}, {"12000", Severity::kRefused},
                        {"x", Severity::kRefused}};
  for (const Case& c : cases) {
    int k = ENTRY_NODE, n = 0;
    EXPECT_EQ(run_check(run.cfg, fault, check_baud_field, c.rate, k, n), c.result) << c.rate;
  }
  int k = ENTRY_NODE, n = 0;
  run_check(run.cfg, fault, check_baud_field, "19200", k, n);
  EXPECT_EQ(error(), "Invalid baud rate -- \"19200\"");
}

TEST_P(FieldTest, BaudRateTableReplaced) {
  // The check, and a whole line's split (which knows the table's rates as
  // they stand at once), agree on every rate.
  auto accepts = [&](const char* rate) {
    int k = ENTRY_NODE, n = 0;
    const bool checked = run_check(run.cfg, fault, check_baud_field, rate, k, n) == Severity::kNone;
    // The other fields of these lines are valid, so a refusal can only come from the rate. It is
    // tried once with flags behind it and once as the end of the line.
    EXPECT_EQ(split(std::string(",1,N,L,O,1-2-3,") + rate + ",CM,XA") == Severity::kNone, checked) << rate;
    EXPECT_EQ(split(std::string(",1,N,L,O,1-2-3,") + rate) == Severity::kNone, checked) << rate;
    return checked;
  };
  auto rows = [&] {
    std::vector<std::string> r;
    // The table carries no count; an entry with a null keyword ends it. Each rate is significant
    // in its whole length.
    for (const KeywordEntry* e = run.cfg.baud_rate_table; e->keyword != nullptr; ++e) {
      EXPECT_EQ(e->significant_length, static_cast<int>(std::strlen(e->keyword)));
      EXPECT_EQ(e->value, 0);
      r.push_back(e->keyword);
    }
    return r;
  };

  EXPECT_TRUE(set_baud_rates(run.cfg, "300,1200,2400,9600,19200"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"300", "1200", "2400", "9600", "19200"}));
  EXPECT_TRUE(accepts("19200"));
  EXPECT_FALSE(accepts("4800"));

  EXPECT_TRUE(set_baud_rates(run.cfg, ",2400,,9600,"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"2400", "9600"}));

  // A bad list leaves the table as it was.
  EXPECT_FALSE(set_baud_rates(run.cfg, "1200,96k"));
  // A blank is not skipped in a list. Both bad lists begin with a good 1200, and neither may leave
  // it in the table: a list is taken whole or not at all.
  EXPECT_FALSE(set_baud_rates(run.cfg, "1200, 9600"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"2400", "9600"}));
  EXPECT_FALSE(accepts("1200"));

  const std::string twelve = "1,2,3,4,5,6,7,8,9,10,11,12";
  EXPECT_FALSE(set_baud_rates(run.cfg, twelve + ",13"));
  EXPECT_TRUE(set_baud_rates(run.cfg, twelve));
  EXPECT_EQ(rows().size(), 12u);

  // Longer than the text buffer holds: refused, nothing overrun.
  EXPECT_FALSE(set_baud_rates(run.cfg, "1," + std::string(70, '9')));
  EXPECT_EQ(rows().size(), 12u);
  // Twelve rates in 66 characters, which must fit. The list refused above has only two rates but
  // 72 characters, so there the length decides, not the number of rates.
  const std::string longest = "300,1200,2400,4800,9600,14400,19200,28800,33600,38400,57600,115200";
  EXPECT_TRUE(set_baud_rates(run.cfg, longest));
  EXPECT_EQ(rows().back(), "115200");
  // The results are not looked at here: the expectations inside accepts compare the check with the
  // split. 1152000 runs past 115200, and 5760O ends in the letter O.
  for (const char* rate : {"300", "115200", "1152", "11520", "1152000", "57600", "5760O"}) accepts(rate);
  // Rates longer than eight characters are looked up in full.
  EXPECT_TRUE(set_baud_rates(run.cfg, "123456789,12345678,300"));
  EXPECT_TRUE(accepts("123456789"));
  EXPECT_TRUE(accepts("12345678"));
  // Shares its first eight characters with both 123456789 and 12345678, so a lookup that stopped
  // at eight would let it pass.
  EXPECT_FALSE(accepts("123456780"));
  EXPECT_FALSE(accepts("1234567890"));

  // No rate at all: every field is rejected, the empty one too.
  EXPECT_TRUE(set_baud_rates(run.cfg, ",,"));
  EXPECT_TRUE(rows().empty());
  // The empty field passed before as the beginning of any entry; with no entries there is nothing
  // for it to begin.
  EXPECT_FALSE(accepts(""));
  EXPECT_FALSE(accepts("300"));
}

using SplitTest = NodelistLevelTest;
VX_AT_EVERY_LEVEL(SplitTest);

TEST_P(SplitTest, HostLineInPublishedForm) {
  EXPECT_EQ(split("Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM,XA\r\n"), Severity::kNone);
  EXPECT_EQ(kind, ENTRY_HOST);
  EXPECT_EQ(number, 100);
  EXPECT_EQ(fields().keyword, "Host");
  EXPECT_EQ(fields().operator_name, "Sys_Op");
  // Flags are whatever follows the seventh comma, kept as one text with their own commas.
  EXPECT_EQ(fields().flags, "CM,XA");
  EXPECT_EQ(published(), "Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM,XA");
}

TEST_P(SplitTest, LinesThatAreNotEntries) {
  struct Case {
    const char* text;
    int kind;
  };
  const Case cases[] = {{";", ENTRY_COMMENT},  {";A comment", ENTRY_COMMENT}, {";E x \n", ENTRY_COMMENT},
                        {"", ENTRY_BLANK},     {" \t \r\n", ENTRY_BLANK}};
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.text), Severity::kNone) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
    // Comment and blank lines leave the fields as they were, here the null view they began with,
    // so no entry line may be split earlier in this test.
    EXPECT_EQ(fields().keyword.data(), nullptr) << "no entry line split yet";
  }
  EXPECT_EQ(split(";E x \n"), Severity::kNone);
  EXPECT_STREQ(line, ";E x") << "trailing blanks removed";
}

TEST_P(SplitTest, EntryLines) {
  struct Case {
    const char* text;
    int kind;
    int number;
    const char* published;
  };
  // Down,12 shows what missing fields become: the three names get -Unknown-, while phone, rate and
  // flags stay empty with their commas written. Kenl is published as Down, the word of its kind.
  // In the Hub line the blanks around fields go, each blank inside the name becomes an underscore,
  // 96 is not completed to 9600, and the blank within the flags stays.
  const Case cases[] = {
      {",5,Name,Loc,Op,1-2-3,2400", ENTRY_NODE, 5, ",5,Name,Loc,Op,1-2-3,2400,"},
      {"hold,07,Name,Loc,Op,1-2-3,2400", ENTRY_HOLD, 7, "Hold,7,Name,Loc,Op,1-2-3,2400,"},
      {"Kenl,3,a,b,c,,300", ENTRY_DOWN, 3, "Down,3,a,b,c,,300,"},
      {"Pvt,9,N,L,O,1-2-3,9600,CM", ENTRY_PVT, 9, "Pvt,9,N,L,O,-Unpublished-,9600,CM"},
      {"Down,12", ENTRY_DOWN, 12, "Down,12,-Unknown-,-Unknown-,-Unknown-,,,"},
      {"Point,1,a,b,c,-UNPUBLISHED-,9600", ENTRY_POINT, 1, "Point,1,a,b,c,-UNPUBLISHED-,9600,"},
      {"  Hub , 0020 ,  Two  words , L , O , 1-2-3 , 96 ,  XA, V32 ", ENTRY_HUB, 20,
       "Hub,20,Two__words,L,O,1-2-3,96,XA, V32"},
      {"Zone,2,N\xE4me,L,O,1-2-3,300,", ENTRY_ZONE, 2, "Zone,2,N?me,L,O,1-2-3,300,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.text), Severity::kNone) << c.text << ": " << error();
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
    EXPECT_EQ(published(), c.published);
  }
}

TEST_P(SplitTest, FailedCheckLeavesLaterFieldsUnchecked) {
  // After an invalid keyword nothing else is checked: one message, the
  // later fields only split and trimmed.
  EXPECT_EQ(split("  ;x,5,My System , Loc,,bad phone,19200,CM"), Severity::kRefused);
  EXPECT_EQ(kind, ENTRY_INVALID);
  EXPECT_EQ(number, -99);
  EXPECT_EQ(error(), "Invalid keyword -- \";X\"");
  // The name keeps its blank and the operator stays empty, as the text check, which would have
  // made them My_System and -Unknown-, did not run. The keyword is in the upper case its own check
  // left.
  EXPECT_EQ(published(), ";X,5,My System,Loc,,bad phone,19200,CM");

  EXPECT_EQ(split("zone,0,My System,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(kind, ENTRY_ZONE);
  EXPECT_EQ(number, 0) << "the value parsed is kept";
  // The keyword was good, yet it stays ZONE: an accepted line would have been given the published
  // spelling, Zone.
  EXPECT_EQ(published(), "ZONE,0,My System,L,O,1-2-3,300,");
  EXPECT_EQ(error(), "Invalid Zone number -- \"0\"");

  EXPECT_EQ(split(",,Name,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(error(), "Invalid Node number -- \"\"");
  // Back at -99 after the 0 of the line before, so split starts each line with a fresh number.
  EXPECT_EQ(number, -99);

  // Parsing stops at the hyphen, which is accepted only as a leading sign, so 1 is stored before
  // the refusal.
  EXPECT_EQ(split(",1-800,Name,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(number, 1);

  EXPECT_EQ(split(",7,Name,L,O,-UNPUBLISHED-,300"), Severity::kRefused);
  EXPECT_EQ(error(), "Invalid phone number -- \"-UNPUBLISHED-\"");
  EXPECT_EQ(split(",7,Name,L,O,1-2-3,19200"), Severity::kRefused);
  EXPECT_EQ(error(), "Invalid baud rate -- \"19200\"");
}

TEST_P(SplitTest, PublishedWordsFollowKindNames) {
  run.cfg.net_name = "Testnet";
  EXPECT_EQ(split("Global,1,a,b,c,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(published(), "Testnet,1,a,b,c,1-2-3,300,");
  // Once name_switch_given is set, name_switch_value wins over net_name, which still holds
  // Testnet.
  run.cfg.name_switch_given = true;
  run.cfg.name_switch_value = "Othernet";
  EXPECT_EQ(split("G,1,a,b,c,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(fields().keyword, "Othernet");

  // The published word comes from kind_names, but reading the keyword does not depend on it:
  // Region is still recognised after its name is overwritten.
  run.cfg.kind_names[ENTRY_REGION] = run.cfg.kind_names[ENTRY_ZONE];
  EXPECT_EQ(split("Region,10,a,b,c,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(fields().keyword, "Zone");
}

TEST_P(SplitTest, LongFieldsKeepTheirWholeMessage) {
  // The message has to carry the whole field, here 150 and then 141 characters, with the closing
  // quote behind it.
  const std::string word(150, 'q');
  EXPECT_EQ(split(word + ",1"), Severity::kRefused);
  EXPECT_EQ(error(), "Invalid keyword -- \"" + std::string(150, 'Q') + "\"");
  const std::string phone(140, '1');
  EXPECT_EQ(split(",1,a,b,c," + phone + "x,300"), Severity::kRefused);
  EXPECT_EQ(error(), "Invalid phone number -- \"" + phone + "x\"");
}

}  // namespace
}  // namespace vx
