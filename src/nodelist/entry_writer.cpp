// Writing the split entry and its error message as list lines.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "nodelist/source.h"
#include "platform/stream.h"
#include "core/crc16.h"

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
  // The room itself, for a caller that fills it.
  char* data() { return data_; }
  // Copies a text that lies in [text, limit) with its terminator, sixteen
  // bytes at a time while whole chunks fit there; the chunk may copy bytes
  // past the terminator, so the builder needs sixteen bytes of room behind
  // the text (see write_entry).
  void add_chunked(const char* text, const char* limit) {
    char* out = data_ + length_;
    if constexpr (std::endian::native == std::endian::little) {
      while (limit - text >= 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, text, 8);
        std::memcpy(&b, text + 8, 8);
        std::memcpy(out, &a, 8);
        std::memcpy(out + 8, &b, 8);
        if (const std::uint64_t z = zero_bytes(a)) {
          length_ = static_cast<std::size_t>(out - data_) + static_cast<std::size_t>(std::countr_zero(z) / 8);
          return;
        }
        if (const std::uint64_t z = zero_bytes(b)) {
          length_ = static_cast<std::size_t>(out - data_) + 8 + static_cast<std::size_t>(std::countr_zero(z) / 8);
          return;
        }
        text += 16;
        out += 16;
      }
    }
    while (*text != '\0') *out++ = *text++;
    length_ = static_cast<std::size_t>(out - data_);
  }

  bool emit(Stream& stream, std::uint16_t* crc) const {
    if (crc != nullptr) *crc = crc16_bytes(data_, length_, *crc);
    return stream.write(data_, length_);
  }

 private:
  // The lowest set bit marks the first zero byte of v (higher ones may be
  // false marks).
  static std::uint64_t zero_bytes(std::uint64_t v) {
    return (v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL;
  }

  // Room for a line of fields that all lie in a line buffer of the source
  // processing (see write_entry), so that no list line needs the heap.
  char local_[8 * kLineBufferSize + 256];
  std::string heap_;
  char* data_ = local_;
  std::size_t length_ = 0;
};

const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// The length of a short text (a prefix, a line end, a published keyword),
// counted in place: cheaper than a call for the few characters they have.
std::size_t short_length(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

// Copies n bytes in a few fixed-size moves, overlapping where n is not a
// multiple of their size: for the short pieces of a line a call of memcpy
// costs more than the copy. Nothing outside [in, in + n) is read.
[[gnu::always_inline]] inline void copy_short(char* out, const char* in, std::size_t n) {
  if (n >= 16) {
    std::size_t at = 0;
    for (; at + 16 < n; at += 16) std::memcpy(out + at, in + at, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  }
}

}  // namespace

namespace {

// A line the split found in its published form, none of its fields changed
// since: the published keyword, then the line as it stands from the number
// on, its separators (cleared by the split) set back to commas.
bool unchanged_since_split(const EntryFields& f) {
  const char* const now[7] = {f.number, f.system_name, f.location, f.operator_name, f.phone, f.baud_rate, f.flags};
  bool same = f.verbatim;
  for (int i = 0; i < 7; ++i) same = same && now[i] == f.split_start[i];
  return same;
}

bool write_verbatim(const EntryFields& f, Stream& stream, const char* prefix, const char* line_end,
                    std::uint16_t* crc) {
  const std::size_t prefix_length = short_length(prefix);
  const char* const keyword = text_or_empty(f.keyword);
  const std::size_t keyword_length = short_length(keyword);
  const std::size_t end_length = short_length(line_end);
  const char* const from = f.split_start[0];
  const auto rest = static_cast<std::size_t>(f.split_end - from);
  const std::size_t size = prefix_length + keyword_length + 1 + rest + end_length;
  // Built where the stream keeps its bytes, when it lets it.
  char* const room = stream.reserve(size);
  LineBuilder local(room == nullptr ? size : 0);
  char* const out = room != nullptr ? room : local.data();
  char* p = out;
  auto put = [&p](const char* text, std::size_t n) {
    copy_short(p, text, n);
    p += n;
  };
  put(prefix, prefix_length);
  put(keyword, keyword_length);
  put(",", 1);
  char* const copied = p;
  put(from, rest);
  for (int i = 1; i < 7; ++i) copied[f.split_start[i] - 1 - from] = ',';
  put(line_end, end_length);
  if (crc != nullptr) *crc = crc16_bytes(out, size, *crc);
  if (room == nullptr) return stream.write(out, size);
  stream.commit(size);
  return true;
}

}  // namespace

bool write_entry(const EntryFields& f, Stream& stream, const char* prefix, const char* line_end,
                 std::uint16_t* crc) {
  if (unchanged_since_split(f)) return write_verbatim(f, stream, prefix, line_end, crc);
  const char* texts[8] = {f.keyword,       f.number, f.system_name, f.location,
                          f.operator_name, f.phone,  f.baud_rate,   f.flags};
  // Fields in the split line are copied in chunks without measuring them
  // first: what a chunk may take of one is bounded by the line's end. The
  // others (published words, translated phones, rebuilt flags) are measured.
  const auto line_start = reinterpret_cast<std::uintptr_t>(f.line);
  const auto line_end_at = reinterpret_cast<std::uintptr_t>(f.line_end);
  const char* limits[8];
  std::size_t lengths[8];
  const std::size_t prefix_length = short_length(prefix);
  const std::size_t end_length = short_length(line_end);
  std::size_t room = prefix_length + end_length + 7 + 16;
  for (int i = 0; i < 8; ++i) {
    texts[i] = text_or_empty(texts[i]);
    const auto at = reinterpret_cast<std::uintptr_t>(texts[i]);
    if (at >= line_start && at < line_end_at) {
      limits[i] = texts[i] + (line_end_at - at);
      room += line_end_at - at;
    } else {
      limits[i] = nullptr;
      lengths[i] = i == 0 ? short_length(texts[i]) : std::strlen(texts[i]);
      room += lengths[i];
    }
  }

  LineBuilder line(room);
  line.add(prefix, prefix_length);
  for (int i = 0; i < 8; ++i) {
    if (i > 0) line.add(",", 1);
    if (limits[i] != nullptr) {
      line.add_chunked(texts[i], limits[i]);
    } else {
      line.add(texts[i], lengths[i]);
    }
  }
  line.add(line_end, end_length);
  return line.emit(stream, crc);
}

bool write_error(Stream& stream, const FaultEcho& echo, const std::string& message, const char* prefix,
                 const char* name_prefix, const char* line_end, std::uint16_t* crc) {
  // The echo of the faulty line: the line as split (or as read, when it was
  // too long to be split), cut after kEchoLength characters.
  if (echo.raw != nullptr || (echo.fields != nullptr && echo.fields->keyword != nullptr)) {
    std::string text;
    if (echo.raw != nullptr) {
      const char* raw = echo.raw;
      std::size_t n = 0;
      while (n <= kEchoLength && raw[n] != '\0' && raw[n] != '\n') ++n;
      text.assign(raw, n);
    } else {
      MemoryStream split;
      write_entry(*echo.fields, split, "", "", nullptr);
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
    if (!line.emit(stream, crc)) return false;
  }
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
