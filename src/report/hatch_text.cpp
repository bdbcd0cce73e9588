#include "report/hatch_text.h"

#include "core/run_config.h"
#include "report/html_text.h"

namespace vx {

std::vector<std::string> hatch_summary_lines(const RunSummary& summary) {
  std::vector<std::string> lines;
  for (const HatchedFile& h : summary.hatched)
    lines.push_back("Hatched \"" + h.file + "\" into " + h.area + " for " + h.hub);
  return lines;
}

std::vector<std::string> hatch_page_lines(const RunSummary& summary) {
  std::vector<std::string> lines;
  if (summary.hatched.empty()) return lines;
  lines.push_back("<table id=\"hatched-table\">");
  lines.push_back("<caption>Files hatched into file echoes, with their TIC files</caption>");
  lines.push_back("<thead><tr><th scope=\"col\">File</th><th scope=\"col\">Area</th><th scope=\"col\">File-echo hub</th></tr></thead>");
  lines.push_back("<tbody>");
  for (const HatchedFile& h : summary.hatched) {
    const std::size_t slash = h.file.find_last_of('/');
    const std::string name = slash == std::string::npos ? h.file : h.file.substr(slash + 1);
    lines.push_back("<tr><th scope=\"row\">" + html_escape(name) + "</th><td>" + html_escape(h.area) + "</td><td>" +
                    html_escape(h.hub) + "</td></tr>");
  }
  lines.push_back("</tbody>");
  lines.push_back("</table>");
  return lines;
}

}  // namespace vx
