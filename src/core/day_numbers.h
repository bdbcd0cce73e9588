#pragma once

#include "core/run_codes.h"

namespace vx {
class Env;
struct RunState;

extern const char* const weekday_names[7];   // "Sunday".."Saturday"
extern const char* const month_names[12];    // "January".."December"

// Fills st.day_numbers (this issue and one to three weeks earlier),
// st.year_text and st.publication from the clock and publish_day.
void compute_day_numbers(Env& env, WeekDay publish_day, RunState& st);

}  // namespace vx
