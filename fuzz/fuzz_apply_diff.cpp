// Fuzzes the difference applier: the input is split into a base list and a
// difference file (the first two bytes give the base's length), both are
// written to a private directory and the difference is applied. A result of
// 0 must leave a list whose header states the CRC of its lines; -1 must
// leave no output at all.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "intake/receive.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/fatal.h"
#include "core/crc16.h"
#include "core/run_context.h"

namespace {

struct Harness {
  std::string host_dir;
  std::string program_dir;  // the same directory in the program's form
  vx::MemoryStream out;
  vx::MemoryStream err;
  std::unique_ptr<vx::Env> env;
  std::unique_ptr<vx::Run> run;

  Harness() {
    // Memory-backed when the host has it: the target writes three files a run.
    char templ[] = "/dev/shm/vorlix-fuzz-XXXXXX";
    char fallback[] = "/tmp/vorlix-fuzz-XXXXXX";
    const char* made = ::mkdtemp(templ);
    if (made == nullptr) made = ::mkdtemp(fallback);
    if (made == nullptr) std::abort();
    host_dir = made;
    program_dir = "C:";
    for (char c : host_dir) {
      program_dir.push_back(c == '/' ? '\\' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    env = vx::make_posix_env(&out, &err);
    run = std::make_unique<vx::Run>(*env);
  }
  ~Harness() {
    for (const char* name : {"/BASE.070", "/NET5.D77", "/NET5.077"}) ::unlink((host_dir + name).c_str());
    ::rmdir(host_dir.c_str());
  }
  void write(const char* name, const std::uint8_t* data, std::size_t size) const {
    std::FILE* f = std::fopen((host_dir + name).c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  bool read(const char* name, std::string& text) const {
    std::FILE* f = std::fopen((host_dir + name).c_str(), "rb");
    if (f == nullptr) return false;
    text.clear();
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text.push_back(static_cast<char>(c));
    std::fclose(f);
    return true;
  }
};

Harness& harness() {
  static Harness h;
  return h;
}

// The rebuilt list: header line ending in " <crc>" and CR LF, the lines,
// and the end-of-file byte as its last byte; the CRC of the lines matches.
bool verified_list(const std::string& text) {
  std::size_t eol = text.find("\r\n");
  if (eol == std::string::npos || text.empty() || text.back() != '\x1A') return false;
  std::string header = text.substr(0, eol);
  std::size_t blank = header.rfind(' ');
  if (blank == std::string::npos) return false;
  unsigned long stated = std::strtoul(header.c_str() + blank + 1, nullptr, 10);
  const std::string body = text.substr(eol + 2, text.size() - eol - 3);
  std::uint16_t crc = vx::crc16_bytes(body.data(), body.size(), 0);
  crc = vx::crc16_step(0, vx::crc16_step(0, crc));
  return crc == stated;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Harness& h = harness();
  std::size_t base_size = (data[0] | static_cast<std::size_t>(data[1]) << 8) % (size - 1);
  h.write("/BASE.070", data + 2, base_size);
  h.write("/NET5.D77", data + 2 + base_size, size - 2 - base_size);

  vx::Status opened;
  auto base = h.env->open(h.program_dir + "\\BASE.070", vx::Access::Read, vx::StreamMode::Text, opened);
  if (!base) std::abort();
  vx::Result<bool> r = vx::apply_difference_file(h.run->env, std::move(base), h.program_dir + "\\NET5.D77",
                                                 h.program_dir + "\\NET5.077");
  // A failure of this host cannot come from the data.
  if (!r.ok()) std::abort();
  std::string result;
  bool made = h.read("/NET5.077", result);
  if (*r && (!made || !verified_list(result))) std::abort();
  if (!*r && made) std::abort();
  ::unlink((h.host_dir + "/NET5.077").c_str());
  h.out.take();
  h.err.take();
  return 0;
}
