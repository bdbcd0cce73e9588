// The examination of the flags field (FLAGS CHECK): the faults that break the
// mailers that read the list.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/entry_state.h"
#include "platform/cpu_level.h"

namespace vx {

// What an Internet flag may carry after its name.
enum class FlagValue {
  ADDRESS,          // nothing, :port, :host or :host:port
  ADDRESS_OR_MAIL,  // the same, or :name@host
};

// One row of the table of known flags.
struct FlagRule {
  const char* name;
  FlagValue value;
};

// The flags whose values are examined; flags not in the table pass as they
// are (networks add flags of their own).
extern const FlagRule flag_rules[];

// No fault when the flags field (everything after the seventh comma, length
// characters, NUL-terminated) is sound; else a refusal with the message: an
// empty flag, a flag written twice, or an Internet flag with a bad value.
// The same at every processor level.
EntryFault check_flags_field(CpuLevel level, const char* flags, std::size_t length);

// The value checks, each on a text without the flag name and ':'; exposed
// for tests. Each returns null when the text is sound, else what is wrong.
const char* port_fault(std::string_view text);
const char* host_fault(std::string_view text);
const char* address_fault(std::string_view text);  // host, host:port, [v6], [v6]:port or port
const char* mail_fault(std::string_view text);

}  // namespace vx
