// Reading a report page as the browser's DOM holds it: the rows of its
// tables, cell by cell, as text.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vx::e2e {

// Cells of every body row of the table with the given id, their text
// without markup, as the browser's DOM holds them.
inline std::vector<std::vector<std::string>> report_rows(const std::string& dom, const std::string& id) {
  std::vector<std::vector<std::string>> rows;
  const std::size_t table = dom.find("<table id=\"" + id + "\"");
  if (table == std::string::npos) return rows;
  const std::size_t end = dom.find("</table>", table);
  std::size_t at = dom.find("<tbody>", table);
  while (at < end) {
    const std::size_t tr = dom.find("<tr", at);
    if (tr == std::string::npos || tr > end) break;
    const std::size_t tr_end = dom.find("</tr>", tr);
    std::vector<std::string> cells;
    std::size_t c = tr;
    for (;;) {
      const std::size_t th = dom.find("<th", c + 1);
      const std::size_t td = dom.find("<td", c + 1);
      c = std::min(th, td);
      if (c > tr_end) break;
      const std::size_t open_end = dom.find('>', c);
      const std::size_t close = dom.find(dom[c + 2] == 'h' ? "</th>" : "</td>", open_end);
      std::string text;
      bool in_tag = false;
      for (std::size_t i = open_end + 1; i < close; ++i) {
        if (dom[i] == '<') in_tag = true;
        if (!in_tag) text += dom[i];
        if (dom[i] == '>') in_tag = false;
      }
      for (const auto& [ref, ch] : std::vector<std::pair<std::string, std::string>>{
               {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}}) {
        for (std::size_t p = text.find(ref); p != std::string::npos; p = text.find(ref, p + ch.size()))
          text.replace(p, ref.size(), ch);
      }
      cells.push_back(text);
    }
    rows.push_back(cells);
    at = tr_end;
  }
  return rows;
}

}  // namespace vx::e2e
