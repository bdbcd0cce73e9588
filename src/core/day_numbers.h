#pragma once

namespace vx {
struct Run;

extern const char* const weekday_names[7];   // "Sunday".."Saturday"
extern const char* const month_names[12];    // "January".."December"

// Fills day_numbers (this issue and one to three weeks earlier), year_text
// and the publication date from the clock and publish_day.
void compute_day_numbers(Run& run);

}  // namespace vx
