// Writing the split entry and its error message as list lines.
#include <cstring>
#include <string>

#include "nodelist/source.h"
#include "platform/stream.h"
#include "run/list_frame.h"
#include "run/run_context.h"

namespace vx {

namespace {

// One output line, built in a local buffer (or on the heap when a name or a
// message makes it unusually long), then fed into the CRC and written in one
// call.
class LineBuilder {
 public:
  explicit LineBuilder(std::size_t size) {
    if (size > sizeof local_) {
      heap_.resize(size);
      data_ = heap_.data();
    }
  }
  LineBuilder(const LineBuilder&) = delete;
  LineBuilder& operator=(const LineBuilder&) = delete;

  void add(const char* text, std::size_t n) {
    std::memcpy(data_ + length_, text, n);
    length_ += n;
  }
  void add(const char* text) { add(text, std::strlen(text)); }

  bool emit(Stream& stream, std::uint16_t* crc) const {
    if (crc != nullptr) *crc = crc16_bytes(data_, length_, *crc);
    return stream.write(data_, length_);
  }

 private:
  char local_[512];
  std::string heap_;
  char* data_ = local_;
  std::size_t length_ = 0;
};

const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

bool write_entry(Run& run, Stream& stream, const char* prefix, const char* line_end,
                 std::uint16_t* crc) {
  const EntryFields& f = run.entry.fields;
  const char* texts[8] = {f.keyword,       f.number, f.system_name, f.location,
                          f.operator_name, f.phone,  f.baud_rate,   f.flags};
  std::size_t lengths[8];
  const std::size_t prefix_length = std::strlen(prefix);
  const std::size_t end_length = std::strlen(line_end);
  std::size_t total = prefix_length + end_length + 7;
  for (int i = 0; i < 8; ++i) {
    texts[i] = text_or_empty(texts[i]);
    lengths[i] = std::strlen(texts[i]);
    total += lengths[i];
  }

  LineBuilder line(total);
  line.add(prefix, prefix_length);
  for (int i = 0; i < 8; ++i) {
    if (i > 0) line.add(",", 1);
    line.add(texts[i], lengths[i]);
  }
  line.add(line_end, end_length);
  return line.emit(stream, crc);
}

bool write_error(Run& run, Stream& stream, const char* prefix, const char* name_prefix,
                 const char* line_end, std::uint16_t* crc) {
  if (run.entry.fields.keyword != nullptr && !write_entry(run, stream, prefix, line_end, crc)) {
    return false;
  }
  const std::string& message = run.entry.error_text;
  LineBuilder line(std::strlen(prefix) + std::strlen(name_prefix) + 4 + message.size() +
                   std::strlen(line_end));
  line.add(prefix);
  line.add(name_prefix);
  line.add(" -- ", 4);
  line.add(message.data(), message.size());
  line.add(line_end);
  return line.emit(stream, crc);
}

}  // namespace vx
