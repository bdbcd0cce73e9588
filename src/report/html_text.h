// Text for an HTML page.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// The text with &, <, >, " and ' written as character references, so that
// it stands as text in an element or an attribute value. Bytes that are not
// valid UTF-8, and control characters other than tab and line feed, become
// U+FFFD (a list may hold bytes of an old code page).
std::string html_escape(std::string_view text);

}  // namespace vx
