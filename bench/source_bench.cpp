// Throughput of the source processing alone: a generated composite list of
// about 80 MB checked line by line from a file into a list file and a merge
// file, with the list CRC, through the streams of the host environment.
// Usage: source_bench [entry lines]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <memory>
#include <random>
#include <string>

#include "nodelist/entry_kind.h"
#include "nodelist/source.h"
#include "core/run_context.h"

namespace {

// Builds a composite list in memory, writes it to a temporary directory and times one
// process_source call that reads it back through the environment's streams. The streams and the
// run state are set up before the clocks start, and the outputs are closed before they stop. Exit
// status 2 means that the directory, a stream or the processing failed, 1 that the run reported a
// severity other than kNone.
std::string make_list(long target) {
  std::mt19937 rng(1);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* places[] = {"Amsterdam NL", "Berlin DE", "Chicago IL", "Dallas TX", "Espoo FI"};
  static const char* names[] = {"Jan Smit", "Ann Berg", "Bob Hill", "Eva Lind", "Tom Rask"};
  static const char* flags[] = {"CM,XA,V34,IBN", "XA,V32B,V42B", "CM,MO,IBN,ITN",
                                "CM,XX,IBN:24555,INA:fido.example.net", "MO,XA"};
  static const char* bauds[] = {"300", "1200", "2400", "9600"};
  std::string text;
  // Room for 96 bytes an entry, 96,000,000 for the default count, keeps the string from being
  // regrown and copied again and again.
  text.reserve(static_cast<std::size_t>(target) * 96);
  char line[256];
  long lines = 0;
  // A full zone holds 1 + 89 * (1 + 40 * 81) = 288,450 entries, so the default million ends within
  // zone 4.
  for (int zone = 1; lines < target; ++zone) {
    std::snprintf(line, sizeof line, "Zone,%d,Zone %d,%s,%s,1-%d-555-0000,9600,CM\r\n", zone, zone,
                  places[pick(5)], names[pick(5)], zone);
    text += line;
    ++lines;
    for (int region = 1; region < 90 && lines < target; ++region) {
      const int region_no = zone * 100 + region;
      // Two lines go out, but only the Region entry is counted; the ";" line before it is not.
      std::snprintf(line, sizeof line, ";\r\nRegion,%d,Region %d,%s,%s,1-%d-555-0000,9600,CM\r\n",
                    region_no, region_no, places[pick(5)], names[pick(5)], region_no);
      text += line;
      ++lines;
      for (int net = 1; net <= 40 && lines < target; ++net) {
        // Zone 2, region 5, net 3 gives region 205 and net 20503; regions and nets both stay below
        // 100, so no two nets share a number.
        const int net_no = region_no * 100 + net;
        std::snprintf(line, sizeof line, "Host,%d,Net %d Gate,%s,%s,1-%d-555-0000,9600,CM,XA\r\n",
                      net_no, net_no, places[pick(5)], names[pick(5)], net_no);
        text += line;
        ++lines;
        for (int node = 1; node <= 80 && lines < target; ++node, ++lines) {
          // In a full net, nodes 1, 26, 51 and 76 are hubs, 37 and 74 are on Hold, and the others
          // begin with a bare comma.
          const char* keyword = node % 25 == 1 ? "Hub" : (node % 37 == 0 ? "Hold" : "");
          std::snprintf(line, sizeof line, "%s,%d,%s BBS %d,%s,%s,%d-%d-%d-%04d,%s,%s\r\n", keyword,
                        node, names[pick(5)], node, places[pick(5)], names[pick(5)], 1 + pick(99),
                        100 + pick(900), 100 + pick(900), pick(10000), bauds[pick(4)], flags[pick(5)]);
          text += line;
        }
      }
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string text = make_list(lines);

  // mkdtemp writes the name it chose over the X's, so this must be a writable array.
  char dir[] = "/tmp/vorlix-source-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 2;
  const std::string base = dir;
  if (std::FILE* f = std::fopen((base + "/WORLD.TXT").c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  vx::MemoryStream console;
  std::unique_ptr<vx::Env> env = vx::make_posix_env(&console, &console);
  vx::Run run(*env);
  run.st.current_file_name = "WORLD.TXT";
  vx::Status why;
  auto input = env->open(base + "/WORLD.TXT", vx::Access::Read, vx::StreamMode::Text, why);
  auto list = env->open(base + "/LIST.$$$", vx::Access::Write, vx::StreamMode::Binary, why);
  auto merge = env->open(base + "/MERGE.999", vx::Access::Write, vx::StreamMode::Binary, why);
  if (!input || !list || !merge) {
    std::fprintf(stderr, "cannot open the files in %s\n", dir);
    return 2;
  }
  std::uint16_t crc = 0;

  const std::clock_t c0 = std::clock();
  const auto t0 = std::chrono::steady_clock::now();
  // With BENCH_NO_MERGE set, even to an empty value, no merge stream is passed, which shows the
  // cost without it; the file is still opened and closed.
  const vx::Result<vx::SourceResult> processed = vx::process_source(
      run.env, run.cfg, run.hierarchy, {run.st.shown_file(), vx::ENTRY_GLOBAL, 0}, *input,
      {list.get(), nullptr, std::getenv("BENCH_NO_MERGE") ? nullptr : merge.get(), nullptr, crc});
  if (!processed.ok()) {
    std::fprintf(stderr, "process_source failed: %s\n", processed.status().message().c_str());
    return 2;
  }
  const vx::Severity severity = processed.value().severity;
  const long long list_size = list->tell();
  // Closing belongs to the measured time, so output written only at the close counts too, and a
  // write error that shows up there still fails the bench.
  if (!list->close() || !merge->close()) {
    std::fprintf(stderr, "write error on the bench's output\n");
    return 2;
  }
  const auto t1 = std::chrono::steady_clock::now();
  const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  const double seconds = std::chrono::duration<double>(t1 - t0).count();
  // Both rates are for the input text, in units of 1,000,000 bytes, not for what is written.
  const double mb = static_cast<double>(text.size()) / 1e6;
  // The machine may be shared: the CPU time tells the cost of the code.
  std::printf("process_source: %ld entry lines, %.1f MB; wall %.3f s: %.1f MB/s; cpu %.3f s: %.1f MB/s"
              " (severity %d, list %.1f MB)\n",
              lines, mb, seconds, mb / seconds, cpu, mb / cpu, static_cast<int>(severity),
              static_cast<double>(list_size) / 1e6);
  // rmdir removes only an empty directory, so the files go first.
  for (const char* name : {"/WORLD.TXT", "/LIST.$$$", "/MERGE.999"}) std::remove((base + name).c_str());
  rmdir(dir);
  return severity == vx::Severity::kNone ? 0 : 1;
}
