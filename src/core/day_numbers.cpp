#include "core/day_numbers.h"

#include <cstdio>
#include <ctime>

#include "core/run_config.h"

namespace vx {

const char* const weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
const char* const month_names[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

namespace {

constexpr std::time_t kDay = 86400;
constexpr std::time_t kHour = 3600;

int summer_time(const LocalTime& t) { return t.isdst > 0 ? 1 : 0; }

}  // namespace

void compute_day_numbers(Env& env, WeekDay publish_day, RunState& st) {
  // The clock is read once, so that all four slots refer to the same moment
  // even when the run starts just before midnight.
  const std::time_t start = env.now();
  const LocalTime today = env.local_time(start);
  // Counted from the day after publication: d is -6..0, d + 6 the distance
  // to the publication day.
  int d = (static_cast<int>(publish_day) + 1) % 7 - today.wday;
  if (d > 0) d -= 7;

  LocalTime publication;
  for (int i = 3; i >= 0; --i) {
    std::time_t t = start + static_cast<std::time_t>(d + 6 - 7 * i) * kDay;
    // Across a change of summer time keep the clock time of the start, so
    // the date does not slip into the neighbouring day.
    const LocalTime shifted = env.local_time(t);
    t += static_cast<std::time_t>(summer_time(today) - summer_time(shifted)) * kHour;
    const LocalTime date = env.local_time(t);
    char text[16];
    std::snprintf(text, sizeof text, "%03d", date.yday + 1);
    st.day_numbers[static_cast<std::size_t>(i)] = text;
    if (i == 0) publication = date;
  }
  st.publication = publication;
  st.year_text = std::to_string(publication.year);
}

}  // namespace vx
