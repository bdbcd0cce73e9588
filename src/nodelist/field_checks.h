// The checks of the fields of an entry line, one function for each field.
#pragma once

#include <string_view>

#include "core/entry_state.h"
#include "core/run_config.h"

namespace vx {

// The field checks: no fault when the field is accepted, else a refusal
// with the message. field (whose text a NUL ends) may be made to view
// another text. The keyword and text checks rewrite the field in place, so
// for them it must lie in a modifiable buffer (as the fields of split_entry
// do); the number check only narrows the view.
EntryFault check_keyword_field(const RunConfig& cfg, std::string_view& field, int& kind, int& number);
EntryFault check_number_field(const RunConfig& cfg, std::string_view& field, int& kind, int& number);
EntryFault check_text_field(const RunConfig& cfg, std::string_view& field, int& kind, int& number);
EntryFault check_phone_field(const RunConfig& cfg, std::string_view& field, int& kind, int& number);
EntryFault check_baud_field(const RunConfig& cfg, std::string_view& field, int& kind, int& number);

// The common form of the field checks, and the checks in field order
// (keyword, number, three text fields, phone, baud rate).
using FieldCheck = EntryFault (*)(const RunConfig& cfg, std::string_view& field, int& kind, int& number);
extern const FieldCheck field_checks[7];

}  // namespace vx
