#include "nodelist/entry_error.h"

#include <cstdarg>
#include <new>

#include "platform/format_text.h"

namespace vx {

EntryFault entry_fault(Severity severity, int field, const char* fmt, ...) {
  // Messages embed a field text of up to a whole line; they almost always fit
  // the stack buffer of format_text.
  EntryFault fault;
  fault.severity = severity;
  fault.field = field;
  va_list args;
  va_start(args, fmt);
  try {
    std::string& text = fault.text;
    if (!format_text([&](const char* data, std::size_t len) { text.assign(data, len); }, fmt, args)) text.clear();
  } catch (const std::bad_alloc&) {
    va_end(args);
    fault.text.clear();
    fault.severity = Severity::kRejected;
    fault.no_memory = true;
    return fault;
  }
  va_end(args);
  return fault;
}

Status fault_failure(const EntryFault& fault) {
  return fault.no_memory ? Status::out_of_memory("No memory left for error message buffer!\n") : Status();
}

const char* kind_word(const RunConfig& cfg, int kind) {
  std::string_view word = cfg.kind_name(kind);
  // kind_name views a std::string of the configuration, which is terminated.
  return word.data() != nullptr ? word.data() : "";
}

}  // namespace vx
