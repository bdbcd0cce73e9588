// Publication date and the day numbers of this issue and the three before it.
#include "core/day_numbers.h"

#include <gtest/gtest.h>

#include <ctime>

#include "core/run_context.h"
#include "support/scoped_env.h"

namespace vx {
namespace {

using test::ScopedEnvVar;

struct Expected {
  const char* what;
  const char* zone;
  const char* now;  // VORLIX_NOW
  WeekDay publish_day;
  const char* days[4];
  const char* year;
  int wday, mon, mday;
};

void check(const Expected& e) {
  {
    ScopedEnvVar tz("TZ", std::string(e.zone));
    ScopedEnvVar now("VORLIX_NOW", std::string(e.now));
    tzset();
    auto env = make_posix_env();
    Run run(*env);
    run.cfg.publish_day = e.publish_day;
    compute_day_numbers(run.env, run.cfg.publish_day, run.st);
    // TZ is put back (and tzset run) when the scope ends.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run.st.day_numbers[i], e.days[i]) << e.what << ", slot " << i;
    EXPECT_EQ(run.st.year_text, e.year) << e.what;
    EXPECT_EQ(run.st.publication.wday, e.wday) << e.what;
    EXPECT_EQ(run.st.publication.mon, e.mon) << e.what;
    EXPECT_EQ(run.st.publication.mday, e.mday) << e.what;
  }
  tzset();
}

constexpr WeekDay kFriday = WeekDay::Friday;
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(ComputeDayNumbers, PublicationDateAndEarlierIssues) {
  const Expected cases[] = {
      {"Wednesday 15 March 2000", "UTC", "953121600", kFriday,
       {"077", "070", "063", "056"}, "2000", 5, 2, 17},
      {"Friday 7 January 2000: today, wrapping into 1999", "UTC", "947246400", kFriday,
       {"007", "365", "358", "351"}, "2000", 5, 0, 7},
      {"Saturday 8 January 2000: six days ahead", "UTC", "947332800", kFriday,
       {"014", "007", "365", "358"}, "2000", 5, 0, 14},
      {"Wednesday 15 March 2000, PUBLISH SUNDAY", "UTC", "953121600", WeekDay::Sunday,
       {"079", "072", "065", "058"}, "2000", 0, 2, 19},
      {"Friday 31 December 1999 publishing Saturday: into the next year", "UTC", "946641600", WeekDay::Saturday,
       {"001", "359", "352", "345"}, "2000", 6, 0, 1},
  };
  for (const Expected& e : cases) check(e);
}

TEST(ComputeDayNumbers, SummerTimeChangeKeepsTheClockTime) {
  // Summer time begins on Sunday 26 March 2000. A run late on Saturday in
  // winter time would land after midnight of the following Friday without
  // the hour taken back; a run early on Monday in summer time would land
  // before midnight in the earlier, winter-time weeks.
  const Expected cases[] = {
      {"Saturday 25 March 2000, 23:30 CET", kCentralEurope, "954023400", kFriday,
       {"091", "084", "077", "070"}, "2000", 5, 2, 31},
      {"Monday 27 March 2000, 00:30 CEST", kCentralEurope, "954109800", kFriday,
       {"091", "084", "077", "070"}, "2000", 5, 2, 31},
  };
  for (const Expected& e : cases) check(e);
}

}  // namespace
}  // namespace vx
