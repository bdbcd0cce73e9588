// Fuzzes the reading of submission-table lines: any bytes, any list being
// made. Where the number fits an int, the field scan must agree with the C
// library's sscanf of "%7s %d %12s %17s".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "intake/table_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int make_kind = data[0] % 7 - 1;  // -1 (no MAKE) to 5
  std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);

  vx::TableLine line;
  if (!vx::read_table_line(raw, make_kind, line)) return 0;
  const vx::TableFields& f = line.scan;
  if (line.text.empty() || line.text.find('\0') != std::string::npos ||
      line.text.find(';') != std::string::npos)
    std::abort();
  if (f.fields < -1 || f.fields > 4 || f.type_word.size() > vx::kTableTypeWidth ||
      f.file_name.size() > vx::kTableNameWidth || f.address_text.size() > vx::kTableAddressWidth)
    std::abort();
  if ((line.error == vx::TableLineError::kOk) != line.message.empty()) std::abort();
  if (line.error == vx::TableLineError::kOk && (line.kind <= make_kind || f.number < 0 || f.fields < 3))
    std::abort();

  if (!f.number_overflow) {
    char type[8] = {}, name[13] = {}, address[18] = {};
    int number = 0;
    int n = std::sscanf(line.text.c_str(), "%7s %d %12s %17s", type, &number, name, address);
    std::string upper = type;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (n != f.fields || upper != f.type_word || (n >= 2 && number != f.number) ||
        f.file_name != name || f.address_text != address)
      std::abort();
  }
  return 0;
}
