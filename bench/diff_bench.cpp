// Speed and memory of the difference file against GNU diff on the same two
// generated lists of about 1,000,000 lines, in two cases measured in the
// same run: lists that differ in about 1% of their lines, and lists that
// differ in about 30%. Each tool runs in a child process of its own, so that
// its peak memory (ru_maxrss from wait4) is its alone; the fastest of a few
// rounds counts. A third, ten times smaller pair shows that the memory does
// not grow with the lists.
//
// Usage: diff_bench [lines] [rounds]
// For a profile of make_difference alone: diff_bench --write-lists <dir>
// <lines> <per mille changed> writes NODELIST.363 and NODELIST.005 there, and
// diff_bench --make-difference <dir> makes NODELIST.D05 of them.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "output/difference.h"
#include "platform/env.h"
#include "platform/stream.h"
#include "core/run_context.h"

#include "sample_words.h"

namespace {

struct Figures {
  double seconds = 0;      // wall clock
  double cpu_seconds = 0;  // user and system time of the child
  long peak_kb = 0;
  bool ok = false;
};

struct Pair {
  long lines = 0;
  long changed = 0;
  long long old_bytes = 0;
  long long new_bytes = 0;
};

std::string entry(std::mt19937& rng, long n) {
  const auto& places = vx::bench::kPlaces;
  const auto& names = vx::bench::kNames;
  const auto& flags = vx::bench::kFlags;
  char line[200];
  std::snprintf(line, sizeof line, ",%ld,Node_%ld_of_the_net,%s,%s,%d-%d-%d-%04d,9600,%s\r\n", n % 1000, n,
                places[rng() % 10], names[rng() % 10], 1 + static_cast<int>(rng() % 99),
                100 + static_cast<int>(rng() % 900), 100 + static_cast<int>(rng() % 900),
                static_cast<int>(rng() % 10000), flags[rng() % 6]);
  return line;
}

// Writes the two lists line by line: of every 1,000 lines about `per_mille`
// differ, four tenths of them changed, three tenths dropped and three tenths
// with a line inserted after them; and a few lines moved further down.
Pair write_lists(const std::string& old_path, const std::string& new_path, long lines, unsigned per_mille) {
  Pair pair;
  pair.lines = lines;
  std::FILE* old_file = std::fopen(old_path.c_str(), "wb");
  std::FILE* new_file = std::fopen(new_path.c_str(), "wb");
  if (old_file == nullptr || new_file == nullptr) {
    std::perror("cannot write the lists");
    std::exit(1);
  }
  std::mt19937 rng(11);
  std::fputs(";A Bench Nodelist for Friday, January 5, 2001 -- Day number 363 : 12345\r\n", old_file);
  std::fputs(";A Bench Nodelist for Friday, January 12, 2001 -- Day number 005 : 54321\r\n", new_file);
  std::string moved;
  for (long n = 0; n < lines; ++n) {
    std::string line = entry(rng, n);
    std::fputs(line.c_str(), old_file);
    const unsigned changed = per_mille * 4 / 10;
    const unsigned dropped = changed + per_mille * 3 / 10;
    unsigned roll = rng() % 1000;
    if (roll < changed) {
      std::fputs(entry(rng, n).c_str(), new_file);
      ++pair.changed;
    } else if (roll < dropped) {
      ++pair.changed;
    } else if (roll < per_mille) {
      std::fputs(line.c_str(), new_file);
      std::fputs(entry(rng, lines + n).c_str(), new_file);
      ++pair.changed;
    } else if (roll == per_mille && rng() % 20 == 0 && moved.empty()) {
      moved = line;  // moved some way further down
      ++pair.changed;
    } else {
      std::fputs(line.c_str(), new_file);
    }
    if (!moved.empty() && n % 5000 == 0) {
      std::fputs(moved.c_str(), new_file);
      moved.clear();
    }
  }
  std::fputs("\x1A", old_file);
  std::fputs("\x1A", new_file);
  pair.old_bytes = std::ftell(old_file);
  pair.new_bytes = std::ftell(new_file);
  std::fclose(old_file);
  std::fclose(new_file);
  return pair;
}

template <typename Child>
Figures in_child(Child child) {
  Figures f;
  std::fflush(stdout);  // nothing buffered may be written twice
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return f;
  if (pid == 0) _exit(child());
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return f;
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.peak_kb = usage.ru_maxrss;
  f.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  f.ok = WIFEXITED(status) && WEXITSTATUS(status) < 2;  // diff: 1 means "differ"
  return f;
}

Figures run_gnu_diff(const std::string& dir) {
  return in_child([&] {
    std::FILE* sink = std::freopen((dir + "/gnu.diff").c_str(), "w", stdout);
    if (sink == nullptr) return 2;
    execl("/usr/bin/diff", "diff", (dir + "/NODELIST.363").c_str(), (dir + "/NODELIST.005").c_str(),
          static_cast<char*>(nullptr));
    return 2;
  });
}

// The program's form of a host path: drive C: is the host root.
std::string program_path(const std::string& host) {
  std::string p = "C:" + host;
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

// Runs in a fresh process of this program ("--make-difference <dir>").
int make_difference_in(const std::string& dir) {
  vx::MemoryStream out;
  vx::MemoryStream err;
  std::unique_ptr<vx::Env> env = vx::make_posix_env(&out, &err);
  vx::Run run(*env);
  run.cfg.output_dir = program_path(dir);
  run.cfg.outfile_name = "NODELIST";
  run.st.day_numbers = {"005", "363", "356", "349"};
  std::string list_path = program_path(dir + "/NODELIST.005");
  const vx::Result<int> made = vx::make_difference(*env, run.cfg, run.st, list_path);
  if (!made.ok()) {
    std::fprintf(stderr, "make_difference failed: %s\n", made.status().message().c_str());
    return 2;
  }
  const int result = made.value();
  if (result != vx::DIFF_REPLACES_LIST) {
    std::fprintf(stderr, "make_difference gave %d: %s%s\n", result, out.data().c_str(), err.data().c_str());
    return 2;
  }
  return 0;
}

Figures run_make_difference(const std::string& dir) {
  return in_child([&] {
    execl("/proc/self/exe", "diff_bench", "--make-difference", dir.c_str(), static_cast<char*>(nullptr));
    return 2;
  });
}

long long size_of(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  std::fseek(f, 0, SEEK_END);
  long long size = std::ftell(f);
  std::fclose(f);
  return size;
}

struct Result {
  Figures gnu;
  Figures ours;
};

Result measure(const std::string& dir, long lines, unsigned per_mille, int rounds, bool with_gnu) {
  Pair pair = write_lists(dir + "/NODELIST.363", dir + "/NODELIST.005", lines, per_mille);
  std::printf("lists: %ld lines, old %.1f MB, new %.1f MB, %.2f%% of the lines differ\n", pair.lines,
              static_cast<double>(pair.old_bytes) / 1e6, static_cast<double>(pair.new_bytes) / 1e6,
              100.0 * static_cast<double>(pair.changed) / static_cast<double>(pair.lines));
  Result best;
  best.gnu.seconds = best.ours.seconds = 1e9;
  for (int r = 0; r < rounds; ++r) {
    if (with_gnu) {
      Figures g = run_gnu_diff(dir);
      if (!g.ok) std::printf("  GNU diff failed\n");
      if (g.seconds < best.gnu.seconds) best.gnu = g;
      std::printf("  round %d: GNU diff        %.3f s (cpu %.3f s), peak %.1f MB\n", r + 1, g.seconds,
                  g.cpu_seconds, static_cast<double>(g.peak_kb) / 1024);
    }
    Figures o = run_make_difference(dir);
    if (!o.ok) std::printf("  make_difference failed\n");
    if (o.seconds < best.ours.seconds) best.ours = o;
    std::printf("  round %d: make_difference %.3f s (cpu %.3f s), peak %.1f MB\n", r + 1, o.seconds,
                o.cpu_seconds, static_cast<double>(o.peak_kb) / 1024);
  }
  std::printf("  difference file %.2f MB", static_cast<double>(size_of(dir + "/NODELIST.D05")) / 1e6);
  if (with_gnu) std::printf(", GNU diff output %.2f MB", static_cast<double>(size_of(dir + "/gnu.diff")) / 1e6);
  std::printf("\n");
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--make-difference") return make_difference_in(argv[2]);
  if (argc == 5 && std::string(argv[1]) == "--write-lists") {
    const std::string dir = argv[2];
    write_lists(dir + "/NODELIST.363", dir + "/NODELIST.005", std::atol(argv[3]),
                static_cast<unsigned>(std::atoi(argv[4])));
    return 0;
  }
  long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  char tmpl[] = "/tmp/vorlix-diffbench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = tmpl;

  Result few = measure(dir, lines, 10, rounds, true);
  Result many = measure(dir, lines, 300, rounds, true);
  Result small = measure(dir, lines / 10, 10, rounds, false);
  for (const char* name : {"/NODELIST.363", "/NODELIST.005", "/NODELIST.D05", "/gnu.diff"}) {
    std::remove((dir + name).c_str());
  }
  rmdir(dir.c_str());

  struct Case {
    const char* name;
    const Result& result;
    double goal;
  };
  for (const Case& c : {Case{"1% changed", few, 0.25}, Case{"30% changed", many, 0.50}}) {
    std::printf("%s, best of %d: make_difference %.3f s (cpu %.3f s), GNU diff %.3f s (cpu %.3f s): %.2f of GNU "
                "diff's time, %.2f of its cpu time (goal at most %.2f)\n",
                c.name, rounds, c.result.ours.seconds, c.result.ours.cpu_seconds, c.result.gnu.seconds,
                c.result.gnu.cpu_seconds, c.result.ours.seconds / c.result.gnu.seconds,
                c.result.ours.cpu_seconds / c.result.gnu.cpu_seconds, c.goal);
  }
  std::printf("peak memory: make_difference %.1f MB (1%%) and %.1f MB (30%%) on %ld lines, %.1f MB on %ld lines "
              "(goal well under 32 MB, not growing); GNU diff %.1f MB (1%%), %.1f MB (30%%)\n",
              static_cast<double>(few.ours.peak_kb) / 1024, static_cast<double>(many.ours.peak_kb) / 1024, lines,
              static_cast<double>(small.ours.peak_kb) / 1024, lines / 10,
              static_cast<double>(few.gnu.peak_kb) / 1024, static_cast<double>(many.gnu.peak_kb) / 1024);
  bool ok = few.gnu.ok && few.ours.ok && many.gnu.ok && many.ours.ok && small.ours.ok;
  return ok ? 0 : 1;
}
