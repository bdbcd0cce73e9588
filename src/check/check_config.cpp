#include "check/check_config.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "config/control_file.h"
#include "config/control_reader.h"
#include "config/statement_context.h"
#include "config/statement_tables.h"
#include "core/entry_state.h"
#include "core/run_config.h"
#include "core/text_lines.h"
#include "fileutil/paths.h"
#include "nodelist/entry_fields.h"
#include "platform/env.h"
#include "platform/stream.h"

namespace vx {

namespace {

// The statements that change how entries are checked: these, and only
// these, are taken from a control file.
constexpr int kListPolicyStatements[] = {
    STMT_BAUDRATE, STMT_FLAGS, STMT_MAKE, STMT_MINPHONE, STMT_NAME,
    STMT_POINTS,   STMT_PRIVATE, STMT_UNPUBLISHED,
};

bool is_list_policy(int statement) {
  return std::find(std::begin(kListPolicyStatements), std::end(kListPolicyStatements), statement) !=
         std::end(kListPolicyStatements);
}

// What a control-file line is: without words, of an unknown keyword, or a
// statement (of number).
struct LineStatement {
  enum class Kind { kNoWords, kUnknown, kStatement } kind;
  int number = -1;
};

LineStatement statement_of(const char* line) {
  std::string text(line);
  text = text.substr(0, text.find(';'));
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {LineStatement::Kind::kNoWords};
  const std::size_t end = text.find_first_of(" \t\r\n", begin);
  const int number = lookup_statement(upper_case(text.substr(begin, end - begin)));
  if (number < 0) return {LineStatement::Kind::kUnknown};
  return {LineStatement::Kind::kStatement, number};
}

// Prints what a statement printed, after "FILE:LINE: ".
void show_fault(MemoryStream& said, Console err, const std::string& path, long line_number) {
  if (said.data().empty()) return;
  err.printf("%s:%ld: %s", path.c_str(), line_number, said.take().c_str());
}

}  // namespace

bool read_check_config(const StatementContext& ctx, const std::string& path, CheckTable& table, MemoryStream& said,
                       Console err) {
  Status opened;
  std::unique_ptr<Stream> control = ctx.env.open(ctx.env.given_path(path), Access::Read, StreamMode::Text, opened);
  if (!control) {
    err.printf("%s: cannot be read -- %s\n", path.c_str(), opened.message().c_str());
    return false;
  }
  bool ok = true;
  ControlEnd ended_by = ControlEnd::kEof;
  ControlReader reader(*control);
  std::string text;
  bool too_long = false;
  while (ended_by == ControlEnd::kEof && reader.next_line(text, kControlLineMax, too_long)) {
    const long line_number = reader.line_number();
    if (too_long) {
      // As in a run: none of it is taken, a comment cannot become a statement.
      err.printf("%s:%ld: %.60s...\n -- Line longer than %zu characters\n", path.c_str(), line_number,
                 text.c_str(), kControlLineMax);
      ok = false;
      continue;
    }
    const LineStatement statement = statement_of(text.c_str());
    if (statement.kind == LineStatement::Kind::kNoWords) continue;
    if (statement.number == STMT_DATA || statement.number == STMT_FILES) {
      ended_by = statement.number == STMT_DATA ? ControlEnd::kData : ControlEnd::kFiles;
    } else if (statement.kind == LineStatement::Kind::kUnknown || is_list_policy(statement.number)) {
      // The statement's messages are shown with the place of its line.
      const StatementOutcome done = carry_out_statement(ctx, text.data());
      show_fault(said, err, path, line_number);
      if (done != StatementOutcome::kCarriedOut) ok = false;
      if (done == StatementOutcome::kUnknown) break;  // as a run: nothing after it is read
    }
  }

  if (ended_by == ControlEnd::kData) {
    // The coordinator's own data, up to a line that begins the table, found
    // as a run finds it.
    OwnData data;
    if (read_own_data(reader, data)) ended_by = ControlEnd::kFiles;
  }
  if (ended_by == ControlEnd::kFiles) {
    table.present = true;
    for (const ControlLine& line : read_table_lines(reader)) {
      if (line.too_long) {
        err.printf("%s:%ld: %.60s...\n -- Line longer than %zu characters\n", path.c_str(), line.number,
                   line.text.c_str(), kControlLineMax);
        ok = false;
        continue;
      }
      TableLine entry;
      if (!read_table_line(line.text, ctx.cfg.make_kind, entry)) continue;
      if (entry.error != TableLineError::kOk) {
        err.printf("%s:%ld: %s\n", path.c_str(), line.number, entry.message.c_str());
        ok = false;
        continue;
      }
      table.lines.push_back(std::move(entry));
    }
  }
  if (control->error()) {
    err.printf("%s: read error -- %s\n", path.c_str(), control->error_text().c_str());
    ok = false;
  }
  return ok;
}

const TableLine* table_line_for(const CheckTable& table, const std::string& file_name) {
  for (const TableLine& line : table.lines) {
    std::string base;
    std::string ext;
    split_path(line.scan.file_name, nullptr, nullptr, &base, &ext);
    if (match_wildcard(build_path("", "", base, ext.empty() ? "*" : ext), file_name)) return &line;
  }
  return nullptr;
}

}  // namespace vx
