// The table of the archive formats this program knows. A format is a file
// of its own that defines its ArchiveFormat; it is known once it is a row
// here.
#include "platform/archive_format.h"

#include "platform/host_paths.h"

namespace vx {

namespace platform {
const ArchiveFormat& arc_format();  // arc_format.cpp
const ArchiveFormat& zip_format();  // zip_archive.cpp
}  // namespace platform

const ArchiveFormats& builtin_archive_formats() {
  static const ArchiveFormats formats = {
      &platform::arc_format(),  // the default: first
      &platform::zip_format(),
  };
  return formats;
}

const ArchiveFormat* format_by_letter(const ArchiveFormats& formats, char letter) {
  for (const ArchiveFormat* f : formats) {
    const char own = f->letter();
    if (platform::equal_ignoring_case(std::string_view(&letter, 1), std::string_view(&own, 1))) return f;
  }
  return nullptr;
}

const ArchiveFormat* format_by_name(const ArchiveFormats& formats, const std::string& name) {
  for (const ArchiveFormat* f : formats)
    if (platform::equal_ignoring_case(name, f->name())) return f;
  return nullptr;
}

const ArchiveFormat* received_format(const ArchiveFormats& formats, std::string_view head,
                                     const std::string& extension) {
  for (const ArchiveFormat* f : formats)
    if (f->known_by_head(head)) return f;
  if (extension.empty()) return nullptr;
  const ArchiveFormat* f = format_by_letter(formats, extension[0]);
  return f != nullptr && f->known_by_letter() ? f : nullptr;
}

}  // namespace vx
