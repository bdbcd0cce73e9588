// Splitting an entry line into its fields and checking each field.
#pragma once

#include <string>
#include <string_view>

#include "core/entry_state.h"
#include "core/run_config.h"
#include "nodelist/entry_kind.h"
#include "platform/cpu_level.h"

namespace vx {

// Splits and checks one line in place into fields (which then point into
// line). kind and number are filled. No fault: an empty line, a comment or
// an accepted entry; severity 1: a field check failed. The same at every
// processor level.
EntryFault split_entry(const RunConfig& cfg, CpuLevel level, char* line, EntryFields& fields, int& kind,
                       int& number);
// The same, for a caller that knows the line's length (strlen of line);
// high_names gets bit FIELD_SYSTEM_NAME, FIELD_LOCATION or FIELD_OPERATOR_NAME
// for each of the three names that held a byte above 127 as read (the split
// publishes it as '?').
EntryFault split_entry(const RunConfig& cfg, CpuLevel level, char* line, std::size_t length, EntryFields& fields,
                       int& kind, int& number, unsigned& high_names);

// The field checks: no fault when the field is accepted, else severity 1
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

// The statement keywords of a nodelist line, in search order.
extern const KeywordEntry nodelist_keywords[];

// Replaces the baud-rate table from a comma-separated list: 0, or 2 when the
// text is not a valid rate list (the table is then left as it was).
int set_baud_rates(RunConfig& cfg, std::string_view text);

// Decimal value into value; returns the length of the numeric part.
int parse_number(const char* text, int& value);
const char* skip_blanks(const char* text);
char* skip_blanks(char* text);
char* trim_trailing(char* text);

// The six blank characters: space, tab, LF, VT, FF, CR.
inline bool is_blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace vx
