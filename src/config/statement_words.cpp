/*
 * Cuts a statement line into words in a single pass from left to right, and tells a keyword
 * written out or cut short from one that merely resembles it.
 */
#include "config/statement_words.h"

namespace vx {

namespace {

bool is_word_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

StatementWords split_statement_words(const char* line, bool quoted) {
  StatementWords out;
  const std::string_view text(line);
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && is_word_blank(text[at])) ++at;
    if (at >= text.size()) break;
    if (quoted && text[at] == '"') {
      const std::size_t close = text.find('"', at + 1);
      if (close == std::string_view::npos) {
        // The rest of the line becomes the last word, and the flag leaves the verdict to the
        // caller.
        out.unclosed_quote = true;
        out.words.emplace_back(text.substr(at + 1));
        break;
      }
      out.words.emplace_back(text.substr(at + 1, close - at - 1));
      // No blank is needed behind a closing quote: "a"b gives the words a and b.
      at = close + 1;
      continue;
    }
    const std::size_t begin = at;
    while (at < text.size() && !is_word_blank(text[at])) ++at;
    out.words.emplace_back(text.substr(begin, at - begin));
  }
  return out;
}

// An empty word counts as a leading part of any keyword.
bool taken_as_written(std::string_view word, std::string_view keyword) {
  if (word.size() <= keyword.size() && keyword.substr(0, word.size()) == word) return true;
  // The address statement's keyword lacks the second D that most write.
  return word == "NETADDRESS" && keyword == "NETADRESS";
}

}  // namespace vx
