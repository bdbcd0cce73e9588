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
    kToolFailed,  // an outside program (the archiver) failed
    kOutOfMemory,  // memory ran out
  };

  Status() = default;
  static Status ok_status() { return Status(); }
  static Status not_found(std::string why) { return Status(Code::kNotFound, std::move(why)); }
  static Status io_error(std::string why) { return Status(Code::kIoError, std::move(why)); }
  static Status invalid(std::string why) { return Status(Code::kInvalid, std::move(why)); }
  static Status busy(std::string why) { return Status(Code::kBusy, std::move(why)); }
  static Status tool_failed(std::string why) { return Status(Code::kToolFailed, std::move(why)); }
  static Status out_of_memory(std::string why) { return Status(Code::kOutOfMemory, std::move(why)); }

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

// A value, or the failure that kept it from being made. A Result cannot be
// dropped unseen either.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
  Result(Status failure) : status_(std::move(failure)) {}  // NOLINT: must not be ok

  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }
  // The value (only when ok()).
  T& value() { return value_; }
  const T& value() const { return value_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  Status status_;
  T value_{};
};

}  // namespace vx
