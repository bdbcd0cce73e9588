/*
 * Builds the HTML text of a run's report and of the index that leads to it; nothing here touches a
 * file. report_page() passes one Page through the section functions in the order the reader sees
 * them, and each appends its markup to the string that take() hands over at the end. What this run
 * did comes from the ReportSource, what earlier runs did from the history, read as oldest first
 * with the newest run at its back. The words for an outcome ("sent", "refused", "unchanged",
 * "missing") double as CSS class names, so the history, the ranking in week_outcome() and the
 * style sheet must agree on them.
 */
#include "report/report_page.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/entry_state.h"
#include "core/run_config.h"
#include "nodelist/entry_kind.h"
#include "platform/host_paths.h"
#include "report/hatch_text.h"
#include "report/entries_chart.h"
#include "report/html_text.h"
#include "report/summary_text.h"

namespace vx {

namespace {

// The selectors .sent, .refused, .unchanged and .missing are matched by outcome words put straight
// into class attributes: a word renamed elsewhere but not here loses its colour without any error.
// The class n right-aligns numbers and is defined for td, so it has no effect on a row's first
// cell, which is a th.
constexpr const char* kStyle =
    "body{font-family:system-ui,sans-serif;margin:1.5em auto;max-width:72em;padding:0 1em;"
    "color:#1a1a1a;background:#fff;line-height:1.4}\n"
    "h1{font-size:1.6em}h2{font-size:1.25em;margin-top:1.8em;border-bottom:1px solid #999}\n"
    "table{border-collapse:collapse;margin:.5em 0 1em}\n"
    "caption{text-align:left;font-weight:bold;padding:.3em 0}\n"
    "th,td{border:1px solid #999;padding:.25em .5em;text-align:left;vertical-align:top}\n"
    "thead th{background:#e8e8e8}td.n{text-align:right}\n"
    "code{font-family:ui-monospace,monospace;font-size:.9em;word-break:break-all}\n"
    ".sent{background:#e3f4e3}.refused{background:#fbe3e3;font-weight:bold}"
    ".unchanged{background:#f2f2f2}.missing{background:#fff4d6}\n"
    "nav ul{padding-left:1.2em}dl{display:grid;grid-template-columns:max-content auto;gap:.2em 1em}"
    "dt{font-weight:bold}dd{margin:0}\n"
    "figure{margin:.5em 0 1em}figcaption ul{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:0 1.2em}"
    "svg{max-width:100%;height:auto}\n";

// The range test keeps a kind outside 0 to 5 from indexing past the names; such a kind gives an
// empty word, and its submitter shows as a number alone.
const char* kind_word(int kind) { return kind >= 0 && kind <= 5 ? list_type_names[kind] : ""; }

std::string esc(const std::string& s) { return html_escape(s); }

// Zero takes the plural: 0 gives "0 entries", 1 gives "1 entry".
std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

const char* kWeekDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};

// Month and weekday count from zero, January and Sunday being 0. Both are folded into range before
// they index a table, negative values too: a wday of -1 gives (-1 % 7 + 7) % 7 = 6, Saturday,
// where a plain % would give -1 and read before the array.
std::string publication_text(const LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%s, %s %d, %d", kWeekDays[(t.wday % 7 + 7) % 7],
                kMonths[(t.mon % 12 + 12) % 12], t.mday, t.year);
  return text;
}

// Zone 2, net 5020, node 1 gives "2:5020/1"; with point 3 it gives "2:5020/1.3". Point 0 stands
// for the node itself and is left out.
std::string address_text(const ListChange& c) {
  std::string a = std::to_string(c.zone) + ":" + std::to_string(c.net) + "/" + std::to_string(c.node);
  if (c.point != 0) a += "." + std::to_string(c.point);
  return a;
}

// Collects the page as one growing string. Escaping is split: table() and section() escape the
// captions and headings they get, while raw(), line() and row() append what they are given, so
// their callers must escape text first. Each table() needs its end_table() and each section() its
// end_section(), as nothing here checks the nesting.
class Page {
 public:
  void raw(const std::string& s) { html_ += s; }
  void line(const std::string& s) { html_ += s + "\n"; }
  // <table> with its caption and header row.
  void table(const std::string& id, const std::string& caption, const std::vector<std::string>& heads) {
    line("<table id=\"" + id + "\">");
    line("<caption>" + esc(caption) + "</caption>");
    raw("<thead><tr>");
    for (const std::string& h : heads) raw("<th scope=\"col\">" + esc(h) + "</th>");
    line("</tr></thead>");
    line("<tbody>");
  }
  void end_table() { line("</tbody>\n</table>"); }
  // One row; the first cell is the row's header.
  void row(const std::vector<std::string>& cells, const std::vector<std::string>& classes = {}) {
    raw("<tr>");
    // Cells are taken as finished HTML, which lets a caller pass <code> or <br> in them. The
    // classes may be fewer than the cells, or empty strings, and then no class attribute is
    // written; this is why many callers leave them out.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::string tag = i == 0 ? "th" : "td";
      std::string attributes = i == 0 ? " scope=\"row\"" : "";
      if (i < classes.size() && !classes[i].empty()) attributes += " class=\"" + classes[i] + "\"";
      raw("<" + tag + attributes + ">" + cells[i] + "</" + tag + ">");
    }
    line("</tr>");
  }
  void section(const std::string& id, const std::string& heading) {
    line("<section aria-labelledby=\"" + id + "-heading\">");
    line("<h2 id=\"" + id + "-heading\">" + esc(heading) + "</h2>");
  }
  void end_section() { line("</section>"); }
  // Moves the text out instead of copying it, so this has to be the last call on a Page.
  std::string take() { return std::move(html_); }

 private:
  std::string html_;
};

// "Network 123", "Region 24", or "Composite list".
std::string list_title(const RunConfig& cfg) {
  // Kind 0 falls outside the range on purpose here, though kind_word() accepts it: a list that is
  // not one of the kinds 1 to 5 has no number worth showing.
  if (cfg.make_kind < 1 || cfg.make_kind > 5) return "Composite list";
  return std::string(list_type_names[cfg.make_kind]) + " " + std::to_string(cfg.make_number);
}

// One row for each line of the FILES table, then the totals. The totals are written even when the
// table is empty, since they come from the tally and the summary, not from the rows.
void summary_section(Page& p, const ReportSource& run) {
  const bool processing = makes_list(run.cfg.process_mode);
  p.section("summary", "Submissions");
  if (run.summary.lines.empty()) {
    p.line("<p>The control file expects no submissions.</p>");
  } else {
    p.table("summary-table", "What each line of the FILES table brought this run",
            {"Submitter", "File", "Outcome", "Entries refused", "What happened"});
    for (const TableOutcome& o : run.summary.lines) {
      // One submitter may have had several files looked at in a run, so its count is the sum over
      // the steps: steps with 2, 0 and 1 refused entries show as 3.
      int refused = 0;
      for (const SearchStep& step : o.steps) refused += step.refused;
      // The same word fills the Outcome cell and its class, which gives the cell its colour.
      const std::string word = outcome_word(o);
      p.row({esc(std::string(kind_word(o.kind)) + " " + std::to_string(o.number)), esc(o.table_name),
             esc(word), std::to_string(refused), esc(outcome_text(o, processing))},
            {"", "", word, "n", ""});
    }
    p.end_table();
  }
  const EntryTally& tally = run.summary.accepted;
  p.line("<dl id=\"totals\">");
  // Joined as "Zone 1, Hub 2, Node 30"; with no kinds at all the brackets are dropped as well,
  // leaving the bare total.
  std::string kinds;
  for (const auto& [label, count] : kinds_in_order(tally, run.cfg))
    kinds += (kinds.empty() ? "" : ", ") + label + " " + std::to_string(count);
  p.line(std::string("<dt>") + (processing ? "Entries in the list" : "Entries accepted") + "</dt><dd>" +
         std::to_string(tally.total) + (kinds.empty() ? "" : " (" + esc(kinds) + ")") + "</dd>");
  p.line("<dt>Entries refused</dt><dd>" + std::to_string(run.summary.entries_refused) + "</dd>");
  p.line("<dt>Messages written</dt><dd>" + std::to_string(run.summary.messages.size()) + "</dd>");
  p.line("</dl>");
  p.end_section();
}

// Two sources feed one table: steps that never got as far as being processed, which have a reason
// but no line, and the recorded faults, which have both. The sentence for "nothing refused" needs
// both to be empty.
void refused_section(Page& p, const RunSummary& summary) {
  p.section("refused", "Refused entries and rejected files");
  // Uploads that were never read as a list (an archive not unpacked, a
  // difference file not applied) are rejected whole, with no line.
  std::vector<const SearchStep*> unused;
  // The pointers refer into summary.lines, which is const here and outlives the section, so
  // nothing is copied.
  for (const TableOutcome& o : summary.lines)
    for (const SearchStep& step : o.steps)
      if (step.what != SearchStep::PROCESSED) unused.push_back(&step);
  if (summary.faults.empty() && unused.empty()) {
    p.line("<p>No entry was refused and no file was rejected.</p>");
  } else {
    p.table("refused-table", "Every refused line, with its file and the reason",
            {"File", "Line", "Entry", "Reason", "Result"});
    for (const SearchStep* step : unused)
      p.row({esc(step->file), "", "", esc(step->reason), "file rejected"}, {"", "n", "", "", "refused"});
    for (const RecordedFault& f : summary.faults) {
      // The order of the tests matters: a fault that rejected its file says so whatever its
      // severity, then a fault of severity kNone means the entry went in with a warning, and what
      // remains is a refused entry.
      const char* result = f.file_rejected ? "file rejected" : f.severity == Severity::kNone ? "published, with a warning" : "entry refused";
      p.row({esc(f.file), std::to_string(f.line_number), "<code>" + esc(f.line) + "</code>",
             esc(f.message), result},
            {"", "n", "", "", f.file_rejected ? "refused" : ""});
    }
    p.end_table();
  }
  p.end_section();
}

// Each run of the history, a row for each submitter it heard from.
void runs_table(Page& p, const std::string& id, const std::string& caption, const std::vector<const HistoryRun*>& runs) {
  // The caller chooses the runs and their order; the rows follow the vector as it comes.
  p.table(id, caption, {"Run", "Kind", "Exit status", "Submitter", "Outcome", "What happened"});
  for (const HistoryRun* h : runs) {
    // A negative status means that none is known, and the cell stays empty instead of reading
    // "status -1".
    const std::string status = h->status < 0 ? std::string() : esc(status_words(h->status));
    bool any = false;
    for (const HistoryLine& l : h->lines) {
      // Submitters that sent nothing would fill the table with rows in every run, so a missing or
      // unchanged line is passed over unless it carries a notice. A run with one line sent, one
      // missing and one unchanged, none with notices, gets a single row.
      if ((l.outcome == "missing" || l.outcome == "unchanged") && l.notices.empty()) continue;
      any = true;
      // Text and notices are escaped one by one before the <br> goes between them; escaping the
      // joined string would show the tag as text.
      std::string text = esc(l.text);
      for (const std::string& notice : l.notices) text += "<br>" + esc(notice);
      p.row({esc(h->run_time), esc(h->kind), status, esc(l.kind + " " + std::to_string(l.number)), esc(l.outcome), text},
            {"", "", "", "", l.outcome, ""});
    }
    // A stopped run gets this row in addition to any rows above, so the reason is shown even when
    // some submitters had been read. "nothing received" is kept for a run that was not stopped and
    // had no row, so that each run leaves at least one row.
    if (!h->stopped.empty()) {
      p.row({esc(h->run_time), esc(h->kind), status, "", "", esc("stopped: " + h->stopped)}, {"", "", "", "", "", "refused"});
    } else if (!any) {
      p.row({esc(h->run_time), esc(h->kind), status, "", "", "nothing received"});
    }
  }
  p.end_table();
}

// Whether the run h of the history is one of this issue's: the same day
// number in the same week as the newest run.
bool of_this_issue(const HistoryRun& h, const ReportSource& run, const std::vector<HistoryRun>& history) {
  // Calls back(), which is undefined on an empty vector. The callers here ask from inside a loop
  // over that same history, so it holds at least one run by then; a new caller must make sure of
  // that too. The date is compared as well because the day number alone comes round again in
  // another year.
  return h.issue == run.st.day_numbers[0] && h.date == history.back().date;
}

// The runs of this issue, oldest first: what each submitter sent this week,
// in every run (a rerun finds the week's uploads already filed).
void week_section(Page& p, const ReportSource& run, const std::vector<HistoryRun>& history) {
  p.section("week", "The runs of this issue");
  // Holds pointers into the history, which must therefore not change before the table is written.
  std::vector<const HistoryRun*> runs;
  for (const HistoryRun& h : history)
    if (of_this_issue(h, run, history)) runs.push_back(&h);
  runs_table(p, "week-table", "Every run of this issue and what each submitter sent in it (oldest first)", runs);
  p.end_section();
}

// The checking runs of the weeks shown, newest first.
void checking_section(Page& p, const std::vector<HistoryRun>& history) {
  p.section("checks", "Checking runs");
  std::vector<const HistoryRun*> runs;
  std::set<std::string> weeks;
  // The limit is on distinct dates, not on runs: several runs of one date add a single member to
  // the set. The ninth date makes the set larger than kHistoryWeeks (8) and ends the loop before
  // its run is added, so the eight weeks kept are whole.
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    // The mode is tested and not the kind, as a checking run that was stopped has the kind
    // "stopped" but still belongs in this table.
    if (it->makes_list() || it->mode != "checking") continue;
    weeks.insert(it->date);
    if (weeks.size() > kHistoryWeeks) break;
    runs.push_back(&*it);
  }
  runs_table(p, "checks-table", "What each checking run saw (newest first)", runs);
  p.end_section();
}

// An entry line's fields as it has them, eight at most (the flags as one,
// commas and all).
std::vector<std::string> entry_fields_of(const std::string& line) {
  // The loop cuts at the commas before the flags field and the rest of the line becomes the last
  // field, so a tail such as "CM,IBN" stays in one piece. A line with fewer commas gives fewer
  // fields, and an empty line gives one empty field; the result is never empty.
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (int f = FIELD_KEYWORD; f < FIELD_FLAGS; ++f) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string::npos) break;
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The line again from its fields, those that changed marked.
std::string marked_fields(const std::vector<std::string>& fields, const std::vector<bool>& changed) {
  // Needs changed to be at least as long as fields. changes_section() ensures it by sizing the
  // vector to the longer of the two lines, and the shorter line leaves the last marks unread.
  std::string html = "<code>";
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (f > 0) html += ",";
    html += changed[f] ? "<mark>" + esc(fields[f]) + "</mark>" : esc(fields[f]);
  }
  return html + "</code>";
}

// Where the issue went: its file and CRC, what was made with it, and how it
// was sent on.
void issue_section(Page& p, const ReportSource& run, const std::vector<HistoryRun>& history) {
  p.section("issue", "Where the issue went");
  // A pointer, since a rerun may switch it to the record of another run; the rest of the function
  // reads whichever record was chosen.
  const IssueRecord* published = &run.summary.issue;
  if (published->unchanged) {
    // A rerun: where the run that published the issue sent it.
    const HistoryRun* by = nullptr;
    // There is no break, so the latest run of this issue that published wins over an earlier one.
    // Without a match the run's own record stays in use and a general sentence is written instead.
    for (const HistoryRun& h : history)
      if (h.published.published && of_this_issue(h, run, history)) by = &h;
    if (by != nullptr) {
      published = &by->published;
      p.line("<p>The list is the issue the run of " + esc(by->run_time) + " published: nothing new was published or sent.</p>");
    } else {
      p.line("<p>The list is the issue published already: nothing new was published or sent.</p>");
    }
  }
  const IssueRecord& issue = *published;
  if (!issue.published) {
    // An unchanged issue has had its sentence above, so this one is kept for a run that neither
    // published nor found the issue in place.
    if (!issue.unchanged) p.line("<p>No issue was published.</p>");
  } else {
    char crc[16];
    // Five digits with leading zeros: a CRC of 417 prints as 00417.
    std::snprintf(crc, sizeof crc, "%05u", issue.crc);
    p.line("<dl id=\"issue-files\">");
    p.line("<dt>The issue</dt><dd><code>" + esc(issue.list) + "</code>, CRC " + crc + "</dd>");
    std::string made;
    for (const std::string& m : issue.made) made += (made.empty() ? "" : ", ") + esc(m);
    p.line("<dt>Made with it</dt><dd>" + (made.empty() ? std::string("nothing else") : made) + "</dd>");
    p.line("<dt>Sent</dt><dd>" +
           (issue.sent_to.empty() ? std::string("not sent on")
                                  : "to " + esc(issue.sent_to) + (issue.sent_by.empty() ? "" : ", by " + esc(issue.sent_by))) +
           "</dd>");
    p.line("</dl>");
  }
  p.end_section();
}

// The three cases without a table are tested from the broadest down: no list made, no earlier
// issue to compare with, and a comparison that found nothing. An empty list of changes means "no
// change" only once compared is known to be true.
void changes_section(Page& p, const ReportSource& run) {
  p.section("changes", "Changes since last week");
  const ListChanges& c = run.summary.changes;
  if (!makes_list(run.cfg.process_mode)) {
    p.line("<p>No list is made in a checking run.</p>");
  } else if (!c.compared) {
    p.line("<p>There is no issue of last week to compare with.</p>");
  } else if (c.changes.empty()) {
    p.line("<p>No entry changed since last week.</p>");
  } else {
    // The kind of a change is used as an index here and in kWords, so the enumerators must stay 0,
    // 1 and 2 in the order added, removed, changed. A new kind needs both arrays extended.
    std::size_t counts[3] = {0, 0, 0};
    for (const ListChange& ch : c.changes) ++counts[ch.kind];
    p.line("<p>" + plural(counts[ListChange::ADDED], "entry", "entries") + " added, " +
           std::to_string(counts[ListChange::REMOVED]) + " removed, " +
           std::to_string(counts[ListChange::CHANGED]) + " changed.</p>");
    p.table("changes-table", "Entries added, removed and changed, by address",
            {"Address", "Change", "Last week", "This week"});
    static const char* const kWords[] = {"added", "removed", "changed"};
    for (const ListChange& ch : c.changes) {
      // An empty line gives an empty cell and not an empty <code> element; an added entry, for
      // instance, has nothing to show for last week.
      const auto code = [](const std::string& s) { return s.empty() ? std::string() : "<code>" + esc(s) + "</code>"; };
      if (ch.kind != ListChange::CHANGED) {
        p.row({esc(address_text(ch)), kWords[ch.kind], code(ch.old_line), code(ch.new_line)});
        continue;
      }
      // A changed entry says which of its fields changed, and marks them.
      const std::vector<std::string> was = entry_fields_of(ch.old_line);
      const std::vector<std::string> is = entry_fields_of(ch.new_line);
      // The two versions may differ in length, so the comparison runs to the longer one and treats
      // the fields beyond the shorter as absent.
      const std::size_t count = std::max(was.size(), is.size());
      std::vector<bool> changed(count, false);
      std::string names;
      for (std::size_t f = 0; f < count; ++f) {
        // The second half catches a field that exists on one side only but is empty. With "a,b"
        // before and "a,b," now, the third field compares as "" against "", yet 2 < 2 and 2 < 3
        // differ, so it is marked as changed.
        changed[f] = (f < was.size() ? was[f] : "") != (f < is.size() ? is[f] : "") ||
                     (f < was.size()) != (f < is.size());
        if (!changed[f]) continue;
        // A copy, because the underscores are replaced by spaces for the reader. The index stays
        // within the names since entry_fields_of() yields no more than eight fields.
        std::string name = kEntryFieldNames[f];
        std::replace(name.begin(), name.end(), '_', ' ');
        names += (names.empty() ? "" : ", ") + name;
      }
      p.row({esc(address_text(ch)), "changed: " + esc(names), marked_fields(was, changed), marked_fields(is, changed)});
    }
    p.end_table();
    // The counts and the table cover the changes held in the list; those left out of it are told
    // here by number alone.
    if (c.omitted > 0) p.line("<p>" + plural(c.omitted, "further change is", "further changes are") + " not shown.</p>");
  }
  p.end_section();
}

// A row for each submitter of the current FILES table and a column for each week. A submitter that
// appears in old runs but is no longer in the table gets no row.
void history_section(Page& p, const ReportSource& run, const std::vector<HistoryRun>& all_runs) {
  p.section("history", "History of each submitter");
  // An issue's column is made from the runs that made its list: a checking
  // run saw only what had come so far, and marks no net missing.
  std::vector<HistoryRun> history;
  for (const HistoryRun& h : all_runs)
    if (h.makes_list()) history.push_back(h);
  // The set removes double dates and sorts them as text, so oldest-first columns depend on dates
  // whose text order is their order in time.
  std::set<std::string> dates;
  for (const HistoryRun& h : history) dates.insert(h.date);
  std::vector<std::string> weeks(dates.begin(), dates.end());
  // Drops the oldest weeks: of 10 dates, end() - 8 points at the third and the first two go. The
  // size test is needed, as with fewer than 8 dates end() - 8 would lie before the beginning.
  if (weeks.size() > kHistoryWeeks) weeks.erase(weeks.begin(), weeks.end() - kHistoryWeeks);
  if (run.summary.lines.empty() || weeks.empty()) {
    p.line(run.summary.lines.empty() ? "<p>No submissions are expected.</p>"
                                     : "<p>No issue has been made yet.</p>");
    p.end_section();
    return;
  }
  // The issue number of each week, from its latest run.
  std::vector<std::string> heads = {"Submitter"};
  // The inner loop runs to the end on purpose: each later run of the same date overwrites the
  // issue, so the last one stands. The headings are escaped by table().
  for (const std::string& date : weeks) {
    std::string issue;
    for (const HistoryRun& h : history)
      if (h.date == date) issue = h.issue;
    heads.push_back("Issue " + issue + " (" + date + ")");
  }
  p.table("history-table", "What each submitter sent, week by week (newest last)", heads);
  for (const TableOutcome& o : run.summary.lines) {
    const std::string kind = kind_word(o.kind);
    std::vector<std::string> cells = {esc(kind + " " + std::to_string(o.number))};
    std::vector<std::string> classes = {""};
    for (const std::string& date : weeks) {
      int refused = 0;
      const std::string word = week_outcome(history, date, kind, o.number, &refused);
      std::string text = word;
      if (refused > 0) text += " (" + plural(static_cast<std::size_t>(refused), "entry", "entries") + " refused)";
      cells.push_back(esc(text));
      // "not listed" has no rule in the style sheet, and its space would split it into two class
      // names, so that cell goes without a class.
      classes.push_back(word == "not listed" ? "" : word);
    }
    p.row(cells, classes);
  }
  p.end_table();
  // The chart gets the filtered history as well, so checking runs do not enter its values. It
  // comes back as markup and is added as it is.
  p.raw(entries_chart_html(chart_values(history, kHistoryWeeks)));
  p.end_section();
}

// The kinds follow the fixed order of kinds_in_order(), the nets the order of the tally, and the
// flags their frequency.
void counts_section(Page& p, const ReportSource& run) {
  const EntryTally& tally = run.summary.accepted;
  p.section("counts", makes_list(run.cfg.process_mode) ? "The list in numbers" : "The accepted entries in numbers");
  p.line("<p id=\"internet-only\">" + plural(static_cast<std::size_t>(tally.internet_only), "entry is", "entries are") +
         " reached over the Internet only (no published phone number, an Internet flag).</p>");
  p.table("kinds-table", "Entries by kind", {"Kind", "Entries"});
  for (const auto& [label, count] : kinds_in_order(tally, run.cfg)) p.row({esc(label), std::to_string(count)}, {"", "n"});
  p.end_table();
  p.table("nets-table", "Entries by net", {"Net", "Entries"});
  for (const auto& [net, count] : tally.by_net)
    p.row({std::to_string(net.first) + ":" + std::to_string(net.second), std::to_string(count)}, {"", "n"});
  p.end_table();
  std::vector<std::pair<std::string, int>> flags(tally.flags.begin(), tally.flags.end());
  // The tally is const, so the flags are sorted in a copy. The sort is stable, which keeps flags
  // of equal count in the tally's order: CM 5, IBN 9, XA 5 becomes IBN, CM, XA.
  std::stable_sort(flags.begin(), flags.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  p.table("flags-table", "Entries carrying each flag (mailer, modem and Internet flags)", {"Flag", "Entries"});
  for (const auto& [flag, count] : flags) p.row({"<code>" + esc(flag) + "</code>", std::to_string(count)}, {"", "n"});
  p.end_table();
  p.end_section();
}

// Messages and hatched files are independent: a run that wrote no message says so and may still
// show the table of hatched files, which is left out entirely when there are none.
void messages_section(Page& p, const RunSummary& summary) {
  p.section("messages", "Messages written");
  if (summary.messages.empty()) {
    p.line("<p>No message was written.</p>");
  } else {
    p.table("messages-table", "Stored messages left for the mail program", {"Message", "To", "Subject"});
    for (const WrittenMessage& m : summary.messages)
      p.row({std::to_string(m.number) + ".MSG", esc(m.to), esc(m.subject)});
    p.end_table();
  }
  if (!summary.hatched.empty()) {
    p.table("hatched-table", "Files hatched into file echoes, with their TIC files", {"File", "Area", "File-echo hub"});
    for (const HatchedFile& h : summary.hatched) p.row({esc(platform::host_base_name(h.file)), esc(h.area), esc(h.hub)});
    p.end_table();
  }
  p.end_section();
}

// The title is escaped here, but extra goes in as markup, so its caller must have escaped any
// values in it.
std::string head(const std::string& title, const std::string& extra) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" + extra +
         "<title>" + esc(title) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n";
}

}  // namespace

// Picks the best outcome a submitter had in the runs of one date, by its place in kRank, where a
// lower index is better. Take refused with 3 entries, then sent with 0, then sent with 2: the
// first sets rank 1, the second improves it to 0 and resets the count, the third ties and brings
// its 2, so the answer is "sent" with 2. Counts are replaced and not added up, as reruns read the
// same files again.
std::string week_outcome(const std::vector<HistoryRun>& runs, const std::string& date,
                         const std::string& kind, int number, int* refused) {
  static const char* const kRank[] = {"sent", "refused", "unchanged", "missing"};
  int best = -1;
  int best_refused = 0;
  for (const HistoryRun& h : runs) {
    if (h.date != date) continue;
    for (const HistoryLine& l : h.lines) {
      if (l.kind != kind || l.number != number) continue;
      // Rank 4 stands for an outcome that is not in kRank. It cannot become best, so a submitter
      // with no other line ends as "not listed".
      int rank = 4;
      for (int i = 0; i < 4; ++i)
        if (l.outcome == kRank[i]) rank = i;
      if (best < 0 || rank < best || (rank == best && l.refused > 0)) {
        if (rank < 4) best = rank;
        best_refused = l.refused;
      }
    }
  }
  // With no ranked line the count is forced to 0, since a line of unknown outcome may have left
  // its own number in best_refused. The caller may pass null if it does not want the count.
  if (refused != nullptr) *refused = best < 0 ? 0 : best_refused;
  return best < 0 ? "not listed" : kRank[best];
}

// The contents list and the calls that write the sections are kept apart, so a section added,
// moved or dropped must be changed in both places. Text that varies with the clock enters through
// run_time, which keeps pages of the same input comparable.
std::string report_page(const ReportSource& run, const std::vector<HistoryRun>& history,
                        const std::string& run_time, int status) {
  const RunConfig& cfg = run.cfg;
  const RunState& st = run.st;
  const std::string title = cfg.outfile_name + " issue " + st.day_numbers[0];
  Page p;
  p.raw(head(title + " -- Vorlix report", ""));
  p.line("<body>");
  p.line("<header>");
  p.line("<h1>" + esc(title) + "</h1>");
  p.line("<p>" + esc(list_title(cfg)) + (cfg.net_name.empty() ? "" : " of " + esc(cfg.net_name)) +
         ", published " + esc(publication_text(st.publication)) + ". " +
         (makes_list(cfg.process_mode) ? "Processing run" : "Checking run (no list made)") + " of <time>" +
         esc(run_time) + "</time>, exit status " + std::to_string(status) + ": " + esc(status_words(status)) +
         ".</p>");
  const bool checking = !makes_list(cfg.process_mode);
  // A checking run made no issue: it has no section of where one went.
  std::vector<std::pair<std::string, std::string>> sections = {
      {"summary", "Submissions"}, {"refused", "Refused entries and rejected files"}};
  if (!checking) sections.push_back({"issue", "Where the issue went"});
  sections.insert(sections.end(), {{"changes", "Changes since last week"},
                                   {"history", "History of each submitter"},
                                   {checking ? "checks" : "week", checking ? "Checking runs" : "The runs of this issue"},
                                   {"counts", "The list in numbers"},
                                   {"messages", "Messages written"}});
  p.line("<nav aria-label=\"Sections\"><ul>");
  for (const auto& [id, name] : sections)
    p.line("<li><a href=\"#" + id + "-heading\">" + name + "</a></li>");
  p.line("</ul></nav>");
  p.line("</header>");
  p.line("<main>");
  summary_section(p, run);
  refused_section(p, run.summary);
  if (!checking) issue_section(p, run, history);
  changes_section(p, run);
  history_section(p, run, history);
  // The same place on the page holds one of two tables: a checking run lists the checking runs of
  // recent weeks, a processing run the runs of its own issue. The choice has to match the "checks"
  // or "week" entry in the contents list.
  if (checking) {
    checking_section(p, history);
  } else {
    week_section(p, run, history);
  }
  counts_section(p, run);
  messages_section(p, run.summary);
  p.line("</main>");
  p.line("<footer><p>Written by Vorlix.</p></footer>");
  p.line("</body>\n</html>");
  return p.take();
}

std::string index_page(const std::vector<IndexLink>& links) {
  Page p;
  // front() is undefined on an empty vector, hence the test. The refresh takes the browser to this
  // page after 0 seconds, and the links in the body serve a browser that does not follow it.
  const std::string newest = links.empty() ? std::string() : links.front().page;
  p.raw(head("Newest Vorlix report", "<meta http-equiv=\"refresh\" content=\"0; url=" + esc(newest) + "\">\n"));
  p.line("<body>\n<main>");
  p.line("<h1>Newest Vorlix report</h1>");
  for (const IndexLink& link : links) p.line("<p><a href=\"" + esc(link.page) + "\">" + esc(link.title) + "</a></p>");
  p.line("</main>\n</body>\n</html>");
  return p.take();
}

bool has_checking_runs(const std::vector<HistoryRun>& history) {
  // Goes by the kind, so a checking run that was stopped does not count: such a run leaves no page
  // that the index could point at.
  return std::any_of(history.begin(), history.end(), [](const HistoryRun& h) { return h.kind == "checking"; });
}

// Codes 0 to 2 and 3 to 5 are the same three results for a processing and a checking run, 3 apart:
// errors in a file are 1 or 4. A code without words of its own is given as its number, so the
// result is never empty.
std::string status_words(int status) {
  switch (status) {
    case 0: return "list made, no errors in any file";
    case 1: return "list made, errors in some submitted file";
    case 2: return "list made, some submitted file rejected";
    case 3: return "no list made (checking run), no errors in any file";
    case 4: return "no list made (checking run), errors in some submitted file";
    case 5: return "no list made (checking run), some submitted file rejected";
    case 253: return "the archiver failed";
    case 254: return "a file could not be opened, created or written";
    case 255: return "usage or control-file error";
    default: return "status " + std::to_string(status);
  }
}

}  // namespace vx
