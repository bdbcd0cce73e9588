#include "core/keywords.h"

namespace vx {

int lookup_keyword(std::string_view word, const KeywordEntry* table) {
  if (table[0].keyword == nullptr || word.empty()) return table[0].value;
  const KeywordEntry* row = table;
  const char first = word[0];
  for (; row->keyword != nullptr; ++row) {
    // The keyword is walked up to its terminator rather than measured first:
    // this runs for every field of every nodelist line (keywords, baud rates).
    const char* keyword = row->keyword;
    // Most rows differ in the first character: nothing agrees.
    if (keyword[0] != first) {
      if (row->significant_length < 0) return row->value;
      continue;
    }
    std::size_t agree = 0;
    while (agree < word.size() && keyword[agree] != '\0' && word[agree] == keyword[agree]) ++agree;
    // A leading part of the keyword (or the keyword itself) selects the row;
    // so does agreement on more than the significant length.
    if (agree == word.size()) return row->value;
    if (static_cast<int>(agree) > row->significant_length) return row->value;
  }
  return row->value;
}

}  // namespace vx
