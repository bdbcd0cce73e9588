#include "nodelist/entry_error.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "run/fatal.h"
#include "run/run_context.h"

namespace vx {

void set_entry_error(Run& run, const char* fmt, ...) {
  // Messages embed a field text of up to a whole line; they almost always fit
  // the local buffer, and the error text keeps its capacity from line to line.
  char small[384];
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  int len = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  try {
    std::string& text = run.entry.error_text;
    if (len < 0) {
      text.clear();
    } else if (static_cast<std::size_t>(len) < sizeof small) {
      text.assign(small, static_cast<std::size_t>(len));
    } else {
      text.resize(static_cast<std::size_t>(len));
      std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    }
  } catch (const std::bad_alloc&) {
    va_end(args);
    fatal_abort(253, 1, "No memory left for error message buffer!\n");
  }
  va_end(args);
}

const char* kind_word(const RunConfig& cfg, int kind) {
  std::string_view word = cfg.kind_name(kind);
  // kind_name views a std::string of the configuration, which is terminated.
  return word.data() != nullptr ? word.data() : "";
}

}  // namespace vx
