// Entries of today's lists: Internet-only systems that publish no phone
// (UNPUBLISHED ANY) and the examination of the flags field (FLAGS CHECK).
#include <iterator>
#include <random>
#include <string>

#include "nodelist/flags_check.h"
#include "nodelist_fixture.h"

namespace vx {
namespace {

using InternetEntries = test::NodelistLevelTest;
VX_AT_EVERY_LEVEL(InternetEntries);

// The phone field of every entry kind, with and without UNPUBLISHED ANY.
TEST_P(InternetEntries, UnpublishedPhoneOnEveryKind) {
  struct Case {
    bool any;
    const char* line;
    Severity result;
    const char* outcome;  // the published phone, or the message
  };
  const Case cases[] = {
      // Today's rule: only private nodes, Down, Hold and points may go without.
      {false, "Zone,2,N,L,O,-Unpublished-,300", Severity::kRefused, "Invalid phone number -- \"-Unpublished-\""},
      {false, "Region,24,N,L,O,-Unpublished-,300", Severity::kRefused, "Invalid phone number -- \"-Unpublished-\""},
      {false, "Host,100,N,L,O,-Unpublished-,300", Severity::kRefused, "Invalid phone number -- \"-Unpublished-\""},
      {false, "Hub,10,N,L,O,-Unpublished-,300", Severity::kRefused, "Invalid phone number -- \"-Unpublished-\""},
      {false, ",5,N,L,O,-Unpublished-,300", Severity::kRefused, "Invalid phone number -- \"-Unpublished-\""},
      {false, "Pvt,5,N,L,O,1-2-3,300", Severity::kNone, "-Unpublished-"},
      {false, "Hold,5,N,L,O,-UNPUBLISHED-,300", Severity::kNone, "-UNPUBLISHED-"},
      {false, "Down,5,N,L,O,-unpublished-,300", Severity::kNone, "-unpublished-"},
      {false, "Point,1,N,L,O,-UNPUBLISHED-,300", Severity::kNone, "-UNPUBLISHED-"},
      // ANY: every kind, any letter case, written back in its one spelling.
      {true, "Zone,2,N,L,O,-Unpublished-,300", Severity::kNone, "-Unpublished-"},
      {true, "Region,24,N,L,O,-UNPUBLISHED-,300", Severity::kNone, "-Unpublished-"},
      {true, "Host,100,N,L,O,-unpublished-,300", Severity::kNone, "-Unpublished-"},
      {true, "Hub,10,N,L,O,-UnPublished-,33600", Severity::kRefused, "Invalid baud rate -- \"33600\""},
      {true, "Hub,10,N,L,O,-UnPublished-,300", Severity::kNone, "-Unpublished-"},
      {true, ",5,N,L,O, -Unpublished- ,300", Severity::kNone, "-Unpublished-"},
      {true, "Pvt,5,N,L,O,,300", Severity::kNone, "-Unpublished-"},
      {true, "Hold,5,N,L,O,-UNPUBLISHED-,300", Severity::kNone, "-Unpublished-"},
      {true, "Down,5,N,L,O,-unpublished-,300", Severity::kNone, "-Unpublished-"},
      {true, "Point,1,N,L,O,-UNPUBLISHED-,300", Severity::kNone, "-Unpublished-"},
      {true, ",5,N,L,O,1-234-567-890,300", Severity::kNone, "1-234-567-890"},
      // Everything else about the phone stays as it was.
      {true, ",5,N,L,O,-Unpublished,300", Severity::kRefused, "Invalid phone number -- \"-Unpublished\""},
      {true, ",5,N,L,O,Unpublished-,300", Severity::kRefused, "Invalid phone number -- \"Unpublished-\""},
      {true, ",5,N,L,O,-Unpublished-x,300", Severity::kRefused, "Invalid phone number -- \"-Unpublished-x\""},
      {true, ",5,N,L,O,-Unlisted-,300", Severity::kRefused, "Invalid phone number -- \"-Unlisted-\""},
      {true, ",5,N,L,O,,300", Severity::kRefused, "Invalid phone number -- \"\""},
      {true, ",5,N,L,O,1-2,300", Severity::kRefused, "Phone number \"1-2\" has fewer than 3 parts"},
      {true, ",5,N,L,O,1-2-3[4-5-6,300", Severity::kRefused, "Invalid phone number -- \"1-2-3[4-5-6\""},
      {true, "Point,1,N,L,O,-Unpublished,300", Severity::kRefused, "Invalid phone number -- \"-Unpublished\""},
  };
  for (const Case& c : cases) {
    run.cfg.unpublished_any = c.any;
    EXPECT_EQ(split(c.line), c.result) << c.line;
    EXPECT_EQ(c.result == Severity::kNone ? std::string(fields().phone) : error(), c.outcome) << c.line;
  }
}

// The flags field with FLAGS CHECK: accepted as written.
TEST_P(InternetEntries, SoundFlagsAreAccepted) {
  const std::string label63(63, 'a');
  std::string name253 = label63;
  for (int i = 0; i < 3; ++i) name253 += "." + label63;  // 255 characters
  name253.resize(253);
  const std::string cases[] = {
      "",
      "CM",
      "CM,XA,V34,V42b",
      "ITN,ITN:60177",  // two different flags
      "INA:fido.example.org",
      "INA:fido.example.org.",
      "INA:Fido-1.Example.ORG",
      "IBN:24555",
      "IBN:1",
      "IBN:65535",
      "INA:fido.example.org:24555",
      "IVM:192.0.2.10:3141",
      "IFC:0.0.0.0",
      "IVM:[2001:db8::1]",
      "IVM:[2001:db8::1]:3141",
      "IBN:[::ffff:192.0.2.1]",
      "IBN:[::]:24554",
      "IBN:[1:2:3:4:5:6:7:8]",
      "IEM:sysop@example.org",
      "IUC:first.last+tag@mail.example.net",
      "ITX:ftn@[2001:db8::5]",
      "IMI:sysop@192.0.2.7",
      "INA,IBN,IFC,ITN,IVM,IFT,ITX,IUC,IMI,ISE,IEM",
      "INA:" + label63 + ".example.org",
      "INA:" + name253,
      // Flags the check does not know pass as they are.
      "XYZ:::weird,INO4,IP:what_ever,ina:bad..host,#09,!0830,U,ENC,PING,T:XX",
  };
  run.cfg.check_flags = true;
  for (const std::string& flags : cases) {
    const std::string entry = ",1,N,L,O,1-2-3,300," + flags;
    EXPECT_EQ(split(entry), Severity::kNone) << flags << ": " << error();
    EXPECT_EQ(published(), entry) << flags;
  }
}

// The faults that refuse an entry, each with the message that names the
// flag and what is wrong. With FLAGS ANY (the default) none is looked at.
TEST_P(InternetEntries, FaultyFlagsAreRefused) {
  struct Case {
    std::string flags;
    std::string message;
  };
  const std::string label64(64, 'b');
  const std::string label63(63, 'a');
  const std::string name254 = label63 + "." + label63 + "." + label63 + "." + std::string(62, 'c');
  const Case cases[] = {
      {"CM,,XA", "Empty flag in \"CM,,XA\""},
      {"CM,", "Empty flag in \"CM,\""},
      {",CM", "Empty flag in \",CM\""},
      {"CM,XA,CM", "Flag \"CM\" written twice"},
      {"IBN:24555,INA,IBN:24555", "Flag \"IBN:24555\" written twice"},
      // Seven bytes to the field's end: the flag's key taken byte by byte.
      {"IBN:245,CM,IBN:245", "Flag \"IBN:245\" written twice"},
      {"IBN:0", "Invalid flag \"IBN:0\" -- port not in range 1 to 65535"},
      {"IBN:65536", "Invalid flag \"IBN:65536\" -- port not in range 1 to 65535"},
      {"ITN:99999999999999999999", "Invalid flag \"ITN:99999999999999999999\" -- port not in range 1 to 65535"},
      {"INA:", "Invalid flag \"INA:\" -- empty value after ':'"},
      {"INA:fido.example.org:", "Invalid flag \"INA:fido.example.org:\" -- empty port"},
      {"INA:fido.example.org:24x", "Invalid flag \"INA:fido.example.org:24x\" -- port not a number"},
      {"INA:fido.example.org:1:2", "Invalid flag \"INA:fido.example.org:1:2\" -- port not a number"},
      {"INA:-fido.example.org", "Invalid flag \"INA:-fido.example.org\" -- host name label begins with '-'"},
      {"IFC:fido-.example.org", "Invalid flag \"IFC:fido-.example.org\" -- host name label ends with '-'"},
      {"IFT:fido.example-", "Invalid flag \"IFT:fido.example-\" -- host name label ends with '-'"},
      {"INA:fido..example.org", "Invalid flag \"INA:fido..example.org\" -- empty label in host name"},
      {"INA:.", "Invalid flag \"INA:.\" -- empty host name"},
      {"INA:fido_bbs.example.org", "Invalid flag \"INA:fido_bbs.example.org\" -- bad character in host name"},
      {"INA:fido example.org", "Invalid flag \"INA:fido example.org\" -- bad character in host name"},
      {"INA:" + label64 + ".org", "Invalid flag \"INA:" + label64 + ".org\" -- host name label longer than 63 characters"},
      {"INA:" + name254, "Invalid flag \"INA:" + name254 + "\" -- host name longer than 253 characters"},
      {"IVM:192.0.2.256", "Invalid flag \"IVM:192.0.2.256\" -- bad IPv4 address"},
      {"IVM:192.0.2:3141", "Invalid flag \"IVM:192.0.2:3141\" -- bad IPv4 address"},
      {"IVM:192.0.2.1.5", "Invalid flag \"IVM:192.0.2.1.5\" -- bad IPv4 address"},
      {"IVM:192.0.2.1.", "Invalid flag \"IVM:192.0.2.1.\" -- bad IPv4 address"},
      {"IVM:192.0.2.1:0", "Invalid flag \"IVM:192.0.2.1:0\" -- port not in range 1 to 65535"},
      {"IVM:[2001:db8::1", "Invalid flag \"IVM:[2001:db8::1\" -- bad IPv6 address"},
      {"IVM:[2001:db8:::1]", "Invalid flag \"IVM:[2001:db8:::1]\" -- bad IPv6 address"},
      {"IVM:[1:2:3:4:5:6:7:8:9]", "Invalid flag \"IVM:[1:2:3:4:5:6:7:8:9]\" -- bad IPv6 address"},
      {"IVM:[1:2:3]", "Invalid flag \"IVM:[1:2:3]\" -- bad IPv6 address"},
      {"IVM:[2001:db8::g]", "Invalid flag \"IVM:[2001:db8::g]\" -- bad IPv6 address"},
      {"IVM:[2001:db8::1]3141", "Invalid flag \"IVM:[2001:db8::1]3141\" -- bad IPv6 address"},
      {"IBN:sysop@example.org", "Invalid flag \"IBN:sysop@example.org\" -- no e-mail address allowed on this flag"},
      {"IEM:@example.org", "Invalid flag \"IEM:@example.org\" -- bad e-mail address"},
      {"IEM:sysop@", "Invalid flag \"IEM:sysop@\" -- bad e-mail address"},
      {"IEM:a@b@example.org", "Invalid flag \"IEM:a@b@example.org\" -- bad e-mail address"},
      {"IUC:sys op@example.org", "Invalid flag \"IUC:sys op@example.org\" -- bad e-mail address"},
      {"ISE:sysop@bad..org", "Invalid flag \"ISE:sysop@bad..org\" -- empty label in host name"},
  };
  for (const Case& c : cases) {
    const std::string entry = ",1,N,L,O,1-2-3,300," + c.flags;
    run.cfg.check_flags = false;
    EXPECT_EQ(split(entry), Severity::kNone) << c.flags;
    run.cfg.check_flags = true;
    EXPECT_EQ(split(entry), Severity::kRefused) << c.flags;
    EXPECT_EQ(error(), c.message);
    // Refused like any field error: the keyword keeps the text as split.
    EXPECT_EQ(fields().keyword, "");
    EXPECT_EQ(fields().flags, c.flags.c_str());
  }
  // A field error found earlier is the one reported.
  EXPECT_EQ(split(",1,N,L,O,1-2,300,CM,,XA"), Severity::kRefused);
  EXPECT_EQ(error(), "Phone number \"1-2\" has fewer than 3 parts");
}

// A field of up to 64 characters is examined by its bytes' classes at once,
// a longer one flag by flag: random fields of flags with sound and faulty
// values, alone and lengthened past 64 by a flag of no meaning, come out
// the same (the message of an empty flag quotes the field, so only its
// start is compared).
TEST_P(InternetEntries, ShortAndLongFieldsAreExaminedAlike) {
  std::mt19937 random(7);
  const char* const names[] = {"INA", "IBN", "IFC", "ITN", "IVM", "IEM", "ITX", "CM", "XA", "U", "IP", "INA", "IBN"};
  const char* const values[] = {"fido.example.org", "24554", "192.0.2.1", "a-b.example.net", "x", "example.org.",
                                "[2001:db8::1]", "0", "65535", "65536", "1.2.3", "300.1.1.1", "-a.org", "a-.org",
                                "a..org", ".org", "sysop@example.org", "a@b@c", "host_x.org", "9.9.9.9.9", "007",
                                "b.c:0", "b.c:99999", "b.c:", "b.c:12x", "1.2.3.4:5", "12:34", "a.b:1:2",
                                "first.last+tag@mail.example.net", ".x@a.org", "x.@a.org", "x@a.org.", "x@1.2.3.4",
                                "x@24554", "x@a.org:5", "x y@a.org", "a.b.:1", "1.2.3.4.", "-.", "a-.b."};
  const char pieces[] = "ab.-0:9@_[]";
  int faulty = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string field;
    const int flags = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flags; ++i) {
      if (i > 0) field += ',';
      field += names[random() % std::size(names)];
      switch (random() % 3) {
        case 0:
          break;
        case 1:
          field += std::string(":") + values[random() % std::size(values)];
          break;
        default:
          field += ':';
          for (int k = static_cast<int>(random() % 12); k > 0; --k) field += pieces[random() % (sizeof pieces - 1)];
          break;
      }
    }
    if (field.size() > 60) continue;
    const std::string longer = field + ",ZZ" + std::string(64, 'Q');
    const EntryFault short_fault = check_flags_field(cpu, field.c_str(), field.size());
    const EntryFault long_fault = check_flags_field(cpu, longer.c_str(), longer.size());
    ASSERT_EQ(short_fault.severity, long_fault.severity) << field << ": " << short_fault.text << long_fault.text;
    if (short_fault.text.rfind("Empty flag in", 0) == 0) {
      EXPECT_EQ(long_fault.text.rfind("Empty flag in", 0), 0u) << field;
    } else {
      EXPECT_EQ(short_fault.text, long_fault.text) << field;
    }
    faulty += short_fault ? 1 : 0;
  }
  // Both kinds of field were met many times.
  EXPECT_GT(faulty, 2000);
  EXPECT_LT(faulty, 18000);
}

// A flag table row is all it takes to know a flag: every row is examined.
TEST_P(InternetEntries, EveryTableFlagIsExamined) {
  run.cfg.check_flags = true;
  for (const FlagRule* rule = flag_rules; rule->name != nullptr; ++rule) {
    const std::string name = rule->name;
    EXPECT_EQ(split(",1,N,L,O,1-2-3,300," + name + ":0"), Severity::kRefused) << name;
    EXPECT_EQ(split(",1,N,L,O,1-2-3,300," + name + ":x@example.org"),
              rule->value == FlagValue::ADDRESS_OR_MAIL ? Severity::kNone : Severity::kRefused)
        << name;
  }
}

}  // namespace
}  // namespace vx
