/*
 * Builds the time-stamped log from pieces of console output. add joins the pieces of each stream
 * into lines, add_line stamps them and write_out sends them to the file. Until settle is called
 * the stamped lines wait in kept_; finish comes last and logs what is left of unfinished lines.
 */
#include "run/console_log.h"

#include <cstdio>

namespace vx {

void ConsoleLog::add(int stream, const char* data, std::size_t len) {
  if (settled_ && !file_) return;
  // Each stream has its own unfinished line, so an error message arriving in the middle of a line
  // of standard output does not get mixed into it.
  std::string& partial = partial_[stream == 0 ? 0 : 1];
  std::string_view rest(data, len);
  for (std::size_t nl = rest.find('\n'); nl != std::string_view::npos; nl = rest.find('\n')) {
    partial.append(rest.substr(0, nl));
    add_line(partial);
    partial.clear();
    rest.remove_prefix(nl + 1);
  }
  partial.append(rest);
}

void ConsoleLog::add_line(std::string_view line) {
  // The stamp is taken when the line is complete, so lines waiting in kept_ show their own time
  // and not that of settle.
  const LocalTime t = clock_.local_time(clock_.now());
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.mon + 1, t.mday,
                t.hour, t.min, t.sec);
  std::string text(stamp);
  text.append(line);
  text.push_back('\n');
  if (!settled_) {
    kept_ += text;
  } else {
    write_out(text);
  }
}

void ConsoleLog::write_out(const std::string& text) {
  // Each line goes out at once: a run that is stopped leaves what it said.
  // A log cut short is not a log: the first failure is kept for the end.
  if ((!file_->write(text.data(), text.size()) || !file_->flush()) && failure_.empty())
    failure_ = file_->error_text().empty() ? "write error" : file_->error_text();
}

void ConsoleLog::settle(std::unique_ptr<Stream> file) {
  if (settled_) return;
  settled_ = true;
  file_ = std::move(file);
  if (file_ && !kept_.empty()) write_out(kept_);
  kept_.clear();
  kept_.shrink_to_fit();
  if (!file_) {
    for (std::string& partial : partial_) partial.clear();
  }
}

bool ConsoleLog::finish(int status) {
  if (!file_) return failure_.empty();
  for (std::string& partial : partial_) {
    if (!partial.empty()) add_line(partial);
    partial.clear();
  }
  add_line("Exit status " + std::to_string(status));
  if (!file_->close() && failure_.empty())
    failure_ = file_->error_text().empty() ? "write error" : file_->error_text();
  file_.reset();
  return failure_.empty();
}

}  // namespace vx
