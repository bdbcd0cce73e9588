// Writing the split entry and its error message as list lines.
#include <cstring>
#include <string>

#include "nodelist/entry_warnings.h"
#include "nodelist/source.h"
#include "platform/byte_scan.h"
#include "platform/stream.h"

namespace vx {

namespace {

// One output line, built in a local buffer (or on the heap when a name or a
// message makes it unusually long), then written in one call.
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
  // The room itself, for a caller that fills it.
  char* data() { return data_; }
  bool emit(Stream& stream) const { return stream.write(data_, length_); }

 private:
  // Room for a line of fields that all lie in a line buffer of the source
  // processing, so that no list line needs the heap.
  char local_[kLineBufferSize + 256];
  std::string heap_;
  char* data_ = local_;
  std::size_t length_ = 0;
};

}  // namespace

bool write_entry(const EntryFields& f, Stream& stream, const char* prefix, const char* line_end) {
  const std::string_view texts[8] = {f.keyword,       f.number, f.system_name, f.location,
                                     f.operator_name, f.phone,  f.baud_rate,   f.flags};
  const std::size_t prefix_length = std::strlen(prefix);
  const std::size_t end_length = std::strlen(line_end);
  const std::size_t size = prefix_length + published_length(f) + end_length;
  // Built where the stream keeps its bytes, when it lets it.
  char* const room = stream.reserve(size);
  LineBuilder local(room == nullptr ? size : 0);
  char* p = room != nullptr ? room : local.data();
  auto put = [&p](const char* text, std::size_t n) {
    copy_short(p, text, n);
    p += n;
  };
  put(prefix, prefix_length);
  for (int i = 0; i < 8; ++i) {
    if (i > 0) *p++ = ',';
    put(texts[i].data(), texts[i].size());
  }
  put(line_end, end_length);
  if (room == nullptr) return stream.write(local.data(), size);
  stream.commit(size);
  return true;
}

bool write_error(Stream& stream, const FaultEcho& echo, const std::string& message, const char* prefix,
                 const char* name_prefix, const char* line_end) {
  // The echo of the faulty line: the line as split (or as read, when it was
  // too long to be split), cut after kEchoLength characters.
  if (echo.raw != nullptr || (echo.fields != nullptr && echo.fields->keyword.data() != nullptr)) {
    std::string text;
    if (echo.raw != nullptr) {
      const char* raw = echo.raw;
      std::size_t n = 0;
      while (n <= kEchoLength && raw[n] != '\0' && raw[n] != '\n') ++n;
      text.assign(raw, n);
    } else {
      MemoryStream split;
      write_entry(*echo.fields, split, "", "");
      text = split.take();
    }
    if (text.size() > kEchoLength) {
      text.resize(kEchoLength);
      text += "...";
    }
    LineBuilder line(std::strlen(prefix) + text.size() + std::strlen(line_end));
    line.add(prefix);
    line.add(text.data(), text.size());
    line.add(line_end);
    if (!line.emit(stream)) return false;
  }
  LineBuilder line(std::strlen(prefix) + std::strlen(name_prefix) + 4 + message.size() +
                   std::strlen(line_end));
  line.add(prefix);
  line.add(name_prefix);
  line.add(" -- ", 4);
  line.add(message.data(), message.size());
  line.add(line_end);
  return line.emit(stream);
}

}  // namespace vx
