// The outcome of an operation that can fail: success, or a failure with the
// text that says why (the system's reason, and the file it concerns where the
// layer that knows the file added it). A Status cannot be dropped unseen: the
// compiler reports a result that is not looked at.
#pragma once

#include <string>
#include <utility>

namespace vx {

class [[nodiscard]] Status {
 public:
  enum class Code {
    kOk,
    kNotFound,    // the file or directory is not there
    kIoError,     // the host refused or failed a read, write, rename, ...
    kInvalid,     // the data or a request is not acceptable
    kBusy,        // another process holds what was asked for
  };

  Status() = default;
  static Status ok_status() { return Status(); }
  static Status not_found(std::string why) { return Status(Code::kNotFound, std::move(why)); }
  static Status io_error(std::string why) { return Status(Code::kIoError, std::move(why)); }
  static Status invalid(std::string why) { return Status(Code::kInvalid, std::move(why)); }
  static Status busy(std::string why) { return Status(Code::kBusy, std::move(why)); }

  bool ok() const { return code_ == Code::kOk; }
  explicit operator bool() const { return ok(); }
  Code code() const { return code_; }
  bool is_not_found() const { return code_ == Code::kNotFound; }
  // Why it failed ("" on success).
  const std::string& message() const { return message_; }

  // The failure with context in front: "<context>: <message>".
  Status prefixed(const std::string& context) const {
    if (ok()) return *this;
    return Status(code_, message_.empty() ? context : context + ": " + message_);
  }

  // For a result deliberately let go: a clean-up whose failure changes
  // nothing the run reports (the reason is given where it is called).
  void ignore() const {}

 private:
  Status(Code code, std::string why) : code_(code), message_(std::move(why)) {}

  Code code_ = Code::kOk;
  std::string message_;
};

}  // namespace vx
