// The place of statements in the hierarchy, duplicate numbers, and the
// PRIVATE and POINTS policies.
#include "nodelist/hierarchy.h"

#include <string>

#include "nodelist_fixture.h"

namespace vx {
namespace {

// Checks statements as the source processing does: the first one of a file
// against the file's level and own number, the later ones in its context.
class HierarchyTest : public test::NodelistTest {
 protected:
  // Begins another file in the same run. The recorded numbers in run.hierarchy are kept, so a
  // second file collides with the first unless the test assigns an empty DuplicateStack.
  void start_file(int file_level, int own) {
    level = file_level;
    own_number = own;
    context = CONTEXT_UNSET;
    first = true;
  }

  // Runs one line through split, check_context and check_duplicate and returns the severity of the
  // fault left in the member, kNone when accepted. The checks may rewrite split_fields, so
  // published() shows the line as they left it.
  Severity statement(const std::string& text) {
    EXPECT_EQ(split(text), Severity::kNone) << text << ": " << error();
    DuplicateStack& numbers = run.hierarchy.stack;
    if (first) {
      first = false;
      // The file's own number is recorded before the statement is looked at, under the file's
      // level and not the statement's kind. The true marks it as the file's own, unlike the false
      // passed for numbers read from statements.
      fault = check_duplicate(numbers, err, level, own_number, true);
      // A file whose own number is taken is lost as a whole, so the severity is raised even for a
      // node number, where a duplicate among later statements gives just kRefused.
      if (fault) fault.severity = Severity::kRejected;
      if (!fault) fault = check_context(run.cfg, run.hierarchy, split_fields, kind, number, own_number, context, level);
      // With an own number of 0 the check above has not seen the statement's number, so it is
      // recorded here. For a file with a real own number this second check would find the number
      // just recorded and report it as its own duplicate.
      if (!fault && own_number == 0) fault = check_duplicate(numbers, err, kind, number, false);
      // A first statement that fails leaves no context of its own; later statements are then
      // judged as standing directly at the file's level.
      if (fault) context = level;
    } else {
      // The own number is passed as 0 because later statements may carry any number. The place is
      // checked before the number, so a statement refused for its place or policy does not use up
      // its number.
      fault = check_context(run.cfg, run.hierarchy, split_fields, kind, number, 0, context, level);
      if (!fault) fault = check_duplicate(numbers, err, kind, number, false);
    }
    return fault.severity;
  }

  int level = 0;
  int own_number = 0;
  // Carried from statement to statement: an accepted Host, for example, moves it from Region to
  // Network, after which a Hub is allowed.
  int context = CONTEXT_UNSET;
  bool first = true;
};

// The opening statement has to agree with the file in both kind and number. A node file takes
// several keywords as its own kind, but not Host.
TEST_F(HierarchyTest, FirstStatementMustBeTheFilesOwn) {
  start_file(ENTRY_HOST, 200);
  EXPECT_EQ(statement("Host,201,N,L,O,1-2-3,300"), Severity::kRejected);
  EXPECT_EQ(error(), "Expected \"Host 200\", got \"Host 201\"");

  struct Case {
    const char* text;
    const char* message;  // "" when accepted
  };
  // Hub, Hold, Down and the empty keyword all open a node file. The last two cases differ in
  // number; the Point is reported as a mismatch although points are also forbidden here, so the
  // match is tested before the policy.
  const Case node_file[] = {
      {"Hub,5,N,L,O,1-2-3,300", ""},
      {",5,N,L,O,1-2-3,300", ""},
      {"Hold,5,N,L,O,1-2-3,300", ""},
      {"Down,5", ""},
      {"Host,5,N,L,O,1-2-3,300", "Expected \"Node 5\", got \"Host 5\""},
      {",6,N,L,O,1-2-3,300", "Expected \"Node 5\", got \"Node 6\""},
      {"Point,6,N,L,O,1-2-3,300", "Expected \"Node 5\", got \"Point 6\""},
  };
  for (const Case& c : node_file) {
    start_file(ENTRY_NODE, 5);
    // Each round records node 5 again; with the numbers of the round before, every case after the
    // first would fail as a duplicate.
    run.hierarchy.stack = DuplicateStack{};
    const Severity r = statement(c.text);
    EXPECT_EQ(r, c.message[0] ? Severity::kRejected : Severity::kNone) << c.text;
    if (c.message[0]) {
      EXPECT_EQ(error(), c.message);
    }
  }

  // Once points are allowed, a Point with the file's own number may open a node file.
  run.cfg.points_policy = PointsPolicy::Ok;
  start_file(ENTRY_NODE, 5);
  run.hierarchy.stack = DuplicateStack{};
  EXPECT_EQ(statement("Point,5,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Point,6,N,L,O,1-2-3,300"), Severity::kNone) << "points may follow: " << error();
}

// A kind above the file's level, or a second one at that level, rejects the file. Node files are
// the exception for the second rule.
TEST_F(HierarchyTest, StatementsAboveOrBesideTheFilesLevel) {
  start_file(ENTRY_HOST, 100);
  EXPECT_EQ(statement("Host,100,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Zone,1,N,L,O,1-2-3,300"), Severity::kRejected);
  EXPECT_EQ(error(), "Unexpected \"Zone\" statement in Network file");
  // Net 101 is not a duplicate; it is rejected because a Network file holds one Host.
  EXPECT_EQ(statement("Host,101,N,L,O,1-2-3,300"), Severity::kRejected);
  EXPECT_EQ(error(), "Multiple \"Host\" statememts");

  start_file(ENTRY_HUB, 50);
  EXPECT_EQ(statement("Hub,50,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Host,3,N,L,O,1-2-3,300"), Severity::kRejected);
  EXPECT_EQ(error(), "Unexpected \"Host\" statement in Hub file");

  // Node files may hold several node statements.
  start_file(ENTRY_NODE, 7);
  EXPECT_EQ(statement(",7,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement(",8,N,L,O,1-2-3,300"), Severity::kNone);
}

// Severity depends on the statement: a misplaced Hub costs its own line (kRefused), a misplaced
// Host the file (kRejected).
TEST_F(HierarchyTest, ContextTooHighForTheStatement) {
  start_file(ENTRY_REGION, 10);
  EXPECT_EQ(statement("Region,10,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Hub,20,N,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(error(), "\"Hub\" not allowed in a Region");
  // The refused Hub left the context at Region, so a Host still fits; it opens a network, and the
  // next Hub is accepted.
  EXPECT_EQ(statement("Host,20,N,L,O,1-2-3,300"), Severity::kNone) << error();
  EXPECT_EQ(statement("Hub,21,N,L,O,1-2-3,300"), Severity::kNone) << error();

  start_file(ENTRY_ZONE, 2);
  // Starts the zone file with no numbers, so that net 20 of the region file above cannot decide
  // the result.
  run.hierarchy.stack = DuplicateStack{};
  EXPECT_EQ(statement("Zone,2,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Host,20,N,L,O,1-2-3,300"), Severity::kRejected);
  EXPECT_EQ(error(), "\"Host\" not allowed in a Zone");
  EXPECT_EQ(statement(",1,N,L,O,1-2-3,300"), Severity::kNone) << "zone-level nodes";
}

TEST_F(HierarchyTest, CompositeListBeginsWithItsZone) {
  run.cfg.points_policy = PointsPolicy::Ok;
  start_file(ENTRY_GLOBAL, 0);
  // Repeated numbers are legal here because each range restarts under a higher statement: node 1
  // stands in zone 1 and Hub 1 in net 100, and net 100 appears again after Zone 2.
  const char* lines[] = {
      "Zone,1,N,L,O,1-2-3,300",   ",1,N,L,O,1-2-3,300",      "Region,10,N,L,O,1-2-3,300",
      "Host,100,N,L,O,1-2-3,300", "Hub,1,N,L,O,1-2-3,300",   ",2,N,L,O,1-2-3,300",
      "Point,1,N,L,O,1-2-3,300",  "Zone,2,N,L,O,1-2-3,300",  "Region,20,N,L,O,1-2-3,300",
      "Host,100,N,L,O,1-2-3,300", "Pvt,3,N,L,O,1-2-3,300",
  };
  for (const char* text : lines) EXPECT_EQ(statement(text), Severity::kNone) << text << ": " << error();

  // The first statement's number counts like any other.
  EXPECT_EQ(statement("Zone,1,N,L,O,1-2-3,300"), Severity::kRejected);
  EXPECT_EQ(error(), "Duplicate Zone number -- \"1\"");

  // Before a Region or Host, a statement stands directly in a zone.
  start_file(ENTRY_GLOBAL, 0);
  // Zone 1 is still recorded from the list above and would be refused as a duplicate before the
  // Host is reached.
  run.hierarchy.stack = DuplicateStack{};
  EXPECT_EQ(statement("Zone,1,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Host,100,N,L,O,1-2-3,300"), Severity::kRejected);
  EXPECT_EQ(error(), "\"Host\" not allowed in a Zone");
}

// Nodes and hubs share one range, which a new Host restarts; regions and networks share another,
// which lasts across Hosts. A duplicate in the first refuses the line, in the second it rejects
// the file.
TEST_F(HierarchyTest, DuplicateNumbersWithinTheirRange) {
  start_file(ENTRY_REGION, 10);
  EXPECT_EQ(statement("Region,10,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Host,100,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement(",12,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Hub,12,N,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(error(), "Duplicate Node number -- \"12\"");
  EXPECT_EQ(statement("Host,200,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement(",12,N,L,O,1-2-3,300"), Severity::kNone) << "a new network restarts the node range";
  EXPECT_EQ(statement("Host,10,N,L,O,1-2-3,300"), Severity::kRejected) << "nets share the range of regions";
  EXPECT_EQ(error(), "Duplicate Region or Network number -- \"10\"");
  // Net 200 came in between and restarted the node range, but net 100 is still remembered.
  EXPECT_EQ(statement("Host,100,N,L,O,1-2-3,300"), Severity::kRejected);
}

TEST_F(HierarchyTest, RejectedFileForgetsItsNumbers) {
  start_file(ENTRY_REGION, 10);
  EXPECT_EQ(statement("Region,10,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Host,100,N,L,O,1-2-3,300"), Severity::kNone);

  // A network file for net 200 records 200 and its nodes, then is rejected.
  start_file(ENTRY_HOST, 200);
  EXPECT_EQ(statement("Host,200,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement(",1,N,L,O,1-2-3,300"), Severity::kNone);
  // Takes back what the last file recorded, net 200 and node 1, and keeps region 10 and net 100
  // from the file before it. Without this the next file for net 200 would be rejected at its first
  // statement.
  restore_duplicates(run.hierarchy.stack);

  start_file(ENTRY_HOST, 200);
  EXPECT_EQ(statement("Host,200,N,L,O,1-2-3,300"), Severity::kNone) << error();
  EXPECT_EQ(statement(",1,N,L,O,1-2-3,300"), Severity::kNone) << error();

  // The own segment's net stays taken.
  start_file(ENTRY_HOST, 100);
  EXPECT_EQ(statement("Host,100,N,L,O,1-2-3,300"), Severity::kRejected);
  EXPECT_EQ(error(), "Duplicate Region or Network number -- \"100\"");
}

// Calls check_duplicate directly, since only the storage matters here. Net 1 and nodes 1 to 100
// make 101 entries, one more than the first hundred, so the capacity becomes 200.
TEST_F(HierarchyTest, StackGrowsInStepsOfHundred) {
  start_file(ENTRY_HOST, 1);
  EXPECT_EQ(statement("Host,1,N,L,O,1-2-3,300"), Severity::kNone);
  for (int node = 1; node <= 100; ++node) {
    EXPECT_EQ(check_duplicate(run.hierarchy.stack, err, ENTRY_NODE, node, false).severity, Severity::kNone);
  }
  EXPECT_EQ(run.hierarchy.stack.capacity, 200);
  EXPECT_EQ(run.hierarchy.stack.count, 101);
  // Node 1 was recorded before the stack grew, so finding it shows that the entries survived the
  // move to the larger storage.
  EXPECT_EQ(check_duplicate(run.hierarchy.stack, err, ENTRY_NODE, 1, false).severity, Severity::kRefused);
  // A duplicate is reported through the returned fault; nothing is written to err.
  EXPECT_EQ(err.data(), "");
}

// Starts every test inside net 100 with node 5 as the context, so that a Point has a node above
// it. This happens under the default policy, before a test sets its own.
class PointsTest : public HierarchyTest {
 protected:
  void SetUp() override {
    start_file(ENTRY_HOST, 100);
    EXPECT_EQ(statement("Host,100,N,L,O,1-100-1,300"), Severity::kNone);
    EXPECT_EQ(statement(",5,N,L,O,1-555-5,300"), Severity::kNone);
  }
};

TEST_F(PointsTest, RefusedByDefault) {
  EXPECT_EQ(statement("Point,1,N,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(error(), "Points not allowed in this list");
}

TEST_F(PointsTest, HiddenPhones) {
  run.cfg.points_policy = PointsPolicy::Hide;
  EXPECT_EQ(statement("Point,1,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(published(), "Point,1,N,L,O,-Unpublished-,300,");
}

TEST_F(PointsTest, UnpublishedPhoneTakesTheNodesPhone) {
  run.cfg.points_policy = PointsPolicy::Node;
  // The translation phone is taken from statements accepted under the policy.
  start_file(ENTRY_HOST, 300);
  EXPECT_EQ(statement("Host,300,N,L,O,1-300-1,300"), Severity::kNone);
  EXPECT_EQ(statement(",5,N,L,O,1-555-5,300"), Severity::kNone);
  EXPECT_EQ(statement("Point,1,N,L,O,-Unpublished-,300"), Severity::kNone);
  EXPECT_EQ(published(), "Point,1,N,L,O,1-555-5,300,");
  EXPECT_EQ(statement("Point,2,N,L,O,-UNPUBLISHED-,300"), Severity::kNone);
  EXPECT_EQ(published(), "Point,2,N,L,O,-UNPUBLISHED-,300,") << "letter case counts";
  EXPECT_EQ(statement("Point,3,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(published(), "Point,3,N,L,O,1-2-3,300,");
}

TEST_F(PointsTest, NoTranslationPhoneYet) {
  run.cfg.points_policy = PointsPolicy::Node;  // set after the node was accepted
  // Node 5 has a real phone, but it was accepted under the default policy and so was not
  // remembered for translation.
  EXPECT_EQ(statement("Point,1,N,L,O,-Unpublished-,300"), Severity::kRefused);
  EXPECT_EQ(error(), "No phone number translation available");
}

TEST_F(PointsTest, NodesThatMayNotHavePoints) {
  run.cfg.points_policy = PointsPolicy::Ok;
  EXPECT_EQ(statement("Hold,7,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Point,1,N,L,O,1-2-3,300"), Severity::kRefused);
  // The messages about Hold and Pvt nodes end in a line break, unlike the others compared in these
  // tests.
  EXPECT_EQ(error(), "Hold nodes may not have points\n");
  EXPECT_EQ(statement("Pvt,8,N,L,O,,300"), Severity::kNone);
  EXPECT_EQ(statement("Point,1,N,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(error(), "Pvt nodes may not have points\n");
  // An ordinary node replaces the Pvt node as the context, and points are allowed again.
  EXPECT_EQ(statement(",9,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Point,1,N,L,O,1-2-3,300"), Severity::kNone);
}

TEST_F(PointsTest, PointsNeedAHubOrNodeAbove) {
  run.cfg.points_policy = PointsPolicy::Ok;
  start_file(ENTRY_REGION, 10);
  EXPECT_EQ(statement("Region,10,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Point,1,N,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(error(), "\"Point\" not allowed in a Region");
}

class PrivateTest : public HierarchyTest {
 protected:
  // Sets the PRIVATE policy: a positive value is the kind whose phone replaces that of private
  // nodes, 0 keeps them as Pvt, and -2 refuses them. A translated node is published without a
  // keyword, hence the empty name; a later call with 0 does not put the name back.
  void private_level(int value) {
    run.cfg.private_level = value;
    if (value > 0) run.cfg.kind_names[ENTRY_PVT] = "";
  }
};

TEST_F(PrivateTest, TranslatedToTheHostPhone) {
  private_level(ENTRY_HOST);
  start_file(ENTRY_HOST, 100);
  EXPECT_EQ(statement("Host,100,N,L,O,1-234-567-890,300"), Severity::kNone);
  EXPECT_EQ(statement("Pvt,9,Name,Loc,Op,,9600,CM"), Severity::kNone);
  EXPECT_EQ(published(), ",9,Name,Loc,Op,1-234-567-890,9600,CM,PVT");
  EXPECT_EQ(statement("Pvt,10,Name,Loc,Op,,9600"), Severity::kNone);
  EXPECT_EQ(published(), ",10,Name,Loc,Op,1-234-567-890,9600,PVT");
  // A node that already carries the flag gets it only once.
  EXPECT_EQ(statement("Pvt,11,Name,Loc,Op,,9600,CM,PVT"), Severity::kNone);
  EXPECT_EQ(published(), ",11,Name,Loc,Op,1-234-567-890,9600,CM,PVT");
  EXPECT_EQ(statement("Pvt,12,Name,Loc,Op,,9600,PVT,XA"), Severity::kNone);
  EXPECT_EQ(published(), ",12,Name,Loc,Op,1-234-567-890,9600,PVT,XA");
  // The flag is matched as a whole item between commas. PVTX and PVT:1 are other flags, so PVT is
  // still added.
  EXPECT_EQ(statement("Pvt,13,Name,Loc,Op,,9600,PVTX,PVT:1"), Severity::kNone);
  EXPECT_EQ(published(), ",13,Name,Loc,Op,1-234-567-890,9600,PVTX,PVT:1,PVT");
  // A translated private node does not become the context.
  run.cfg.points_policy = PointsPolicy::Ok;
  // The context is still net 100. Kept as Pvt, the node would be the context and the message would
  // be that Pvt nodes may not have points.
  EXPECT_EQ(statement("Point,1,N,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(error(), "\"Point\" not allowed in a Network");
}

TEST_F(PrivateTest, NoPhoneToTranslateTo) {
  private_level(ENTRY_HOST);
  // A hub file has no Host above it in this run, and the Hub's own phone does not serve when the
  // level is HOST.
  start_file(ENTRY_HUB, 5);
  EXPECT_EQ(statement("Hub,5,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Pvt,9,N,L,O,,300"), Severity::kRefused);
  EXPECT_EQ(error(), "No phone number translation available");
}

TEST_F(PrivateTest, RefusedOrKeptAsPrivate) {
  private_level(-2);
  start_file(ENTRY_HOST, 100);
  EXPECT_EQ(statement("Host,100,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Pvt,9,N,L,O,,300"), Severity::kRefused);
  EXPECT_EQ(error(), "Private nodes not allowed in this network");

  private_level(0);
  // Number 9 is accepted now because its refusal above came from the policy, before the number was
  // recorded.
  EXPECT_EQ(statement("Pvt,9,N,L,O,,300"), Severity::kNone);
  EXPECT_EQ(published(), "Pvt,9,N,L,O,-Unpublished-,300,");
  start_file(ENTRY_REGION, 10);
  EXPECT_EQ(statement("Region,10,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Pvt,9,N,L,O,,300"), Severity::kRefused);
  EXPECT_EQ(error(), "\"Pvt\" not allowed in a Region");
}

TEST_F(PrivateTest, PoliciesBindTheFirstStatementOfANodeFile) {
  private_level(-2);
  start_file(ENTRY_NODE, 9);
  // A policy fault refuses the line even when it is the file's first statement, where a mismatch
  // of kind or number would reject the file.
  EXPECT_EQ(statement("Pvt,9,N,L,O,,300"), Severity::kRefused);
  EXPECT_EQ(error(), "Private nodes not allowed in this network");

  private_level(ENTRY_HOST);
  start_file(ENTRY_HOST, 100);
  EXPECT_EQ(statement("Host,100,N,L,O,1-100-1,300"), Severity::kNone);
  // The node file has no Host of its own; the phone comes from the host file read before it, as
  // run.hierarchy lasts from file to file. That Host also restarted the node range, so 9 is free
  // again.
  start_file(ENTRY_NODE, 9);
  EXPECT_EQ(statement("Pvt,9,N,L,O,,300,XA"), Severity::kNone);
  EXPECT_EQ(published(), ",9,N,L,O,1-100-1,300,XA,PVT");

  start_file(ENTRY_NODE, 1);
  EXPECT_EQ(statement("Point,1,N,L,O,1-2-3,300"), Severity::kRefused);
  EXPECT_EQ(error(), "Points not allowed in this list");
}

// With UNPUBLISHED ANY the translation phones come only from entries with a
// real phone; an Internet-only Host leaves its private nodes without one
// (never with the phone of an earlier network or of its Region).
TEST_F(PrivateTest, InternetOnlyHostGivesNoTranslation) {
  private_level(ENTRY_HOST);
  run.cfg.unpublished_any = true;
  start_file(ENTRY_ZONE, 2);
  EXPECT_EQ(statement("Zone,2,N,L,O,1-2-3,300"), Severity::kNone);
  EXPECT_EQ(statement("Region,24,N,L,O,1-24-1,300"), Severity::kNone);
  EXPECT_EQ(statement("Host,100,N,L,O,1-100-1,300"), Severity::kNone);
  EXPECT_EQ(statement("Pvt,1,N,L,O,,300"), Severity::kNone);
  EXPECT_EQ(published(), ",1,N,L,O,1-100-1,300,PVT");
  // This Host is accepted, but it clears the phone remembered from net 100.
  EXPECT_EQ(statement("Host,200,N,L,O,-Unpublished-,300,INA:net200.example.org"), Severity::kNone);
  EXPECT_EQ(statement("Pvt,1,N,L,O,,300"), Severity::kRefused);
  EXPECT_EQ(error(), "No phone number translation available");
  // An Internet-only Hub below a real Host does not count under HOST.
  EXPECT_EQ(statement("Host,300,N,L,O,1-300-1,300"), Severity::kNone);
  EXPECT_EQ(statement("Hub,10,N,L,O,-UNPUBLISHED-,300"), Severity::kNone);
  EXPECT_EQ(statement("Pvt,11,N,L,O,,300"), Severity::kNone);
  EXPECT_EQ(published(), ",11,N,L,O,1-300-1,300,PVT");
}

TEST_F(PointsTest, InternetOnlyNodeGivesNoTranslation) {
  run.cfg.points_policy = PointsPolicy::Node;
  run.cfg.unpublished_any = true;
  start_file(ENTRY_HOST, 300);
  EXPECT_EQ(statement("Host,300,N,L,O,1-300-1,300"), Severity::kNone);
  EXPECT_EQ(statement(",5,N,L,O,1-555-5,300"), Severity::kNone);
  // In lower case the word is translated too: with unpublished_any set, the split has already
  // written it as -Unpublished-, the form the policy compares with.
  EXPECT_EQ(statement("Point,1,N,L,O,-unpublished-,300"), Severity::kNone);
  EXPECT_EQ(published(), "Point,1,N,L,O,1-555-5,300,");
  // Node 6 becomes the context without a real phone, so the phone of node 5 must not be carried
  // over to its points.
  EXPECT_EQ(statement(",6,N,L,O,-Unpublished-,300,IBN"), Severity::kNone);
  EXPECT_EQ(statement("Point,1,N,L,O,-Unpublished-,300"), Severity::kRefused);
  EXPECT_EQ(error(), "No phone number translation available");
}

TEST_F(PrivateTest, LongPhonesAndFlagsAreKeptWhole) {
  private_level(ENTRY_HOST);
  std::string phone = "1";
  while (phone.size() < 60) phone += "-234";
  start_file(ENTRY_HOST, 100);
  EXPECT_EQ(statement("Host,100,N,L,O," + phone + ",300"), Severity::kNone);

  // A private node line of full length: the flags grow past the line buffer.
  std::string text = "Pvt,9,N,L,O,,300,";
  // The text so far has 17 characters; the flags fill the rest of the longest line one read gives,
  // kLineReadSize - 1.
  const std::string flags(kLineReadSize - 1 - text.size(), 'F');
  text += flags;
  EXPECT_EQ(statement(text), Severity::kNone);
  // The published line is 62 characters longer than the line read: Pvt is dropped (3), the phone
  // of 61 is put in and ",PVT" (4) is added. Nothing may be cut off.
  EXPECT_EQ(published(), ",9,N,L,O," + phone + ",300," + flags + ",PVT");
}

}  // namespace
}  // namespace vx
