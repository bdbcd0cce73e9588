// The flags check against a plain reference: the field split at every ',',
// each flag compared with all before it, the value of a known flag (the text
// after its first ':') checked by the same value checks. The fast scan (eight
// bytes at a time, keyed comparisons) must agree with it on the verdict and
// the message.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_state.h"
#include "core/run_context.h"
#include "fuzz/bodies/fuzz_bodies.h"
#include "nodelist/flags_check.h"
#include "platform/env.h"
#include "platform/stream.h"

namespace vx::fuzz {

namespace {

std::string flags_reference_fault(std::string_view field) {
  std::vector<std::string_view> seen;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = field.find(',', start);
    if (end == std::string_view::npos) end = field.size();
    const std::string_view flag = field.substr(start, end - start);
    if (flag.empty()) return "Empty flag in \"" + std::string(field) + "\"";
    for (std::string_view other : seen)
      if (other == flag) return "Flag \"" + std::string(flag) + "\" written twice";
    seen.push_back(flag);
    const std::size_t colon = flag.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view name = flag.substr(0, colon);
      const std::string_view value = flag.substr(colon + 1);
      const bool mail = flag.find('@') != std::string_view::npos;
      for (const FlagRule* rule = flag_rules; rule->name != nullptr; ++rule) {
        if (name != rule->name) continue;
        const char* fault = !mail ? address_fault(value)
                            : rule->value == FlagValue::ADDRESS_OR_MAIL
                                ? mail_fault(value)
                                : "no e-mail address allowed on this flag";
        if (fault != nullptr) return "Invalid flag \"" + std::string(flag) + "\" -- " + fault;
        break;
      }
    }
    if (end == field.size()) return "";
    start = end + 1;
  }
}

}  // namespace

std::string check_flags_input(const std::uint8_t* data, std::size_t size) {
  // The field as split_entry hands it over: a C text within one line.
  std::string field(reinterpret_cast<const char*>(data), size);
  field = field.substr(0, field.find('\0'));
  if (field.size() >= static_cast<std::size_t>(kLineReadSize)) field.resize(kLineReadSize - 1);

  const std::string expected = field.empty() ? "" : flags_reference_fault(field);
  // At every processor level this machine has.
  for (const CpuLevel level : cpu_levels_up_to(processor_level())) {
    const std::string at = " (level " + std::string(cpu_level_name(level)) + ")";
    const EntryFault fault = check_flags_field(level, field.c_str(), field.size());
    const int result = static_cast<int>(fault.severity);  // as a number: a value out of range is shown
    if (result != 0 && result != 1) return "the flags check returned " + std::to_string(result) + at;
    if (fault && fault.field != FIELD_FLAGS) return "the flags check blames field " + std::to_string(fault.field) + at;
    if ((result == 1) != !expected.empty())
      return "the flags check says " + std::string(result == 0 ? "sound" : "faulty: " + fault.text) +
             ", the reference " + (expected.empty() ? "sound" : "faulty: " + expected) + at;
    if (result == 1 && fault.text != expected)
      return "the flags check says \"" + fault.text + "\", the reference \"" + expected + "\"" + at;
  }
  return "";
}

}  // namespace vx::fuzz
