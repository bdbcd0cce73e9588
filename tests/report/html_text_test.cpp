// Text put into the report page: markup characters as references, bytes
// that are not UTF-8 replaced, so that any line of a list stays text.
#include <gtest/gtest.h>

#include <string>

#include "report/html_text.h"

namespace vx {
namespace {

TEST(HtmlEscape, MarkupAndBytesBecomeText) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"Hub,500,Hub_500,There", "Hub,500,Hub_500,There"},
      {"<script>&\"'", "&lt;script&gt;&amp;&quot;&#39;"},
      {"a&amp;b", "a&amp;amp;b"},  // escaped once more: it is text, not markup
      {"Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x93\xA1", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x93\xA1"},
      {"M\x81nchen", "M&#xFFFD;nchen"},                  // a code-page byte
      {"\xC3", "&#xFFFD;"},                              // a sequence cut short at the end
      {"\xC0\xAF", "&#xFFFD;&#xFFFD;"},                  // an overlong form
      {"\xED\xA0\x80", "&#xFFFD;&#xFFFD;&#xFFFD;"},      // a surrogate
      {"\xF4\x90\x80\x80", "&#xFFFD;&#xFFFD;&#xFFFD;&#xFFFD;"},  // above U+10FFFF
      {std::string("a\0b\x1A\x7F", 5), "a&#xFFFD;b&#xFFFD;&#xFFFD;"},
      {"tab\there\nnext", "tab\there\nnext"},
  };
  for (const Case& c : cases) EXPECT_EQ(html_escape(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vx
