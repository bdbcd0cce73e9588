// Splitting an entry line into its fields and checking each field.
#pragma once

#include <string>
#include <string_view>

#include "nodelist/entry_kind.h"

namespace vx {
struct Run;
struct RunConfig;

// The eight fields of the line split last. Each points into the caller's
// line buffer or to a constant text. keyword is null until the first entry
// line has been split.
struct EntryFields {
  const char* keyword = nullptr;
  const char* number = nullptr;
  const char* system_name = nullptr;
  const char* location = nullptr;
  const char* operator_name = nullptr;
  const char* phone = nullptr;
  const char* baud_rate = nullptr;
  const char* flags = nullptr;
};

// Run-wide state of the entry splitter.
struct EntryState {
  EntryFields fields;
  std::string error_text;  // message of the check that failed last
};

// Splits and checks one line in place. kind and number are filled.
// 0: empty, comment or accepted entry; 1: a field check failed.
int split_entry(Run& run, char* line, int& kind, int& number);

// The field checks: 0 accepted, 1 rejected (message in error_text).
// field may be made to refer to another text.
int check_keyword_field(Run& run, const char*& field, int& kind, int& number);
int check_number_field(Run& run, const char*& field, int& kind, int& number);
int check_text_field(Run& run, const char*& field, int& kind, int& number);
int check_phone_field(Run& run, const char*& field, int& kind, int& number);
int check_baud_field(Run& run, const char*& field, int& kind, int& number);

// Replaces the baud-rate table from a comma-separated list: 0, or 2 when the
// text is not a valid rate list.
int set_baud_rates(RunConfig& cfg, std::string_view text);

// Decimal value into value; returns the length of the numeric part.
int parse_number(const char* text, int& value);
const char* skip_blanks(const char* text);
char* trim_trailing(char* text);

}  // namespace vx
