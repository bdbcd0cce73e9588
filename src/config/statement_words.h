// The words of a statement line, and how a keyword word was taken.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct StatementWords {
  std::vector<std::string> words;
  bool unclosed_quote = false;  // a quoted word without its closing quote
};

// The words of the line, separated by blanks and tabs. With quoted, a word
// that begins with a double quote runs to the next one and is taken without
// the quotes, blanks and all ("/srv/my tree/master"): the paths of the
// directory and file statements may hold blanks, and a path written without
// quotes holds no quote.
StatementWords split_statement_words(const char* line, bool quoted);

// Whether the word is the keyword or a leading part of it, or the keyword's
// other spelling (NETADDRESS); a word taken for a keyword only because its
// first letters agree (PUBLSH for PUBLISH) is not.
bool taken_as_written(std::string_view word, std::string_view keyword);

}  // namespace vx
