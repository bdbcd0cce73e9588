// Writes a realistic composite nodelist of about the given number of entry
// lines (zones, regions, hosts, hubs, nodes with flags) to standard output,
// with CR LF line ends. Usage: gen_nodelist <lines> [seed] [inet|net]
// With "inet", the list is one of today: every entry carries Internet flags,
// most systems publish no phone (-Unpublished-) and run at 300 or 33600 baud.
// With "net", it is one network's segment instead: a Host line and then
// hubs and nodes numbered 1 upwards, one network of the given size.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

#include "sample_words.h"

int main(int argc, char** argv) {
  long target = argc > 1 ? std::atol(argv[1]) : 1000000;
  unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1;
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto& places = vx::bench::kPlaces;
  const auto& names = vx::bench::kNames;
  const bool inet = argc > 3 && std::string(argv[3]) == "inet";
  const bool one_net = argc > 3 && std::string(argv[3]) == "net";
  const char* const* flags = inet ? vx::bench::kInternetFlags : vx::bench::kFlags;
  const int flag_count = inet ? static_cast<int>(std::size(vx::bench::kInternetFlags))
                              : static_cast<int>(std::size(vx::bench::kFlags));
  static const char* classic_bauds[] = {"300", "1200", "2400", "9600"};
  static const char* inet_bauds[] = {"300", "300", "300", "33600"};
  const char* const* bauds = inet ? inet_bauds : classic_bauds;
  long lines = 0;
  auto phone = [&](char* buf, std::size_t n) {
    // Today most systems are reached over the Internet only.
    if (inet && pick(5) != 0) {
      std::snprintf(buf, n, "-Unpublished-");
      return;
    }
    std::snprintf(buf, n, "%d-%d-%d-%04d", 1 + pick(99), 100 + pick(900), 100 + pick(900), pick(10000));
  };
  char ph[64];
  if (one_net) {
    // Short lines, so that a network of a million nodes stays within what a
    // check reads of one file.
    static const char* short_flags[] = {"CM", "XA", "CM,XA", "MO,XA", "CM,IBN", "XW,V34"};
    std::printf(";A Benchmark network segment\r\n;S generated\r\n;\r\n");
    std::printf("Host,931,Net_931_Gateway,%s,%s,1-234-567-890,9600,CM,XA\r\n", places[pick(10)], names[pick(10)]);
    for (long node = 1; node < target; ++node) {
      const char* kw = node % 100 == 1 ? "Hub" : (node % 37 == 0 ? "Hold" : "");
      std::printf("%s,%ld,BBS,%s,%s,%d-%d-%d,%s,%s\r\n", kw, node, places[pick(10)], names[pick(10)], 1 + pick(99),
                  100 + pick(900), 1000 + pick(9000), bauds[pick(4)], short_flags[pick(6)]);
    }
    std::printf(";S end of segment\r\n");
    return 0;
  }
  std::printf(";A Benchmark composite list\r\n;S generated\r\n");
  for (int zone = 1; lines < target; ++zone) {
    phone(ph, sizeof ph);
    std::printf("Zone,%d,Zone_%d_Coordinator,%s,%s,%s,9600,%s\r\n", zone, zone, places[pick(10)],
                names[pick(10)], ph, inet ? "CM,IBN,INA:zone.example.org" : "CM,XA");
    ++lines;
    for (int region = 10; region < 90 && lines < target; region += 10) {
      phone(ph, sizeof ph);
      std::printf(";\r\nRegion,%d,Region_%d,%s,%s,%s,9600,%s\r\n", zone * 100 + region, region,
                  places[pick(10)], names[pick(10)], ph, inet ? "CM,IBN,INA:region.example.org" : "CM");
      ++lines;
      for (int net = 1; net <= 40 && lines < target; ++net) {
        int netno = zone * 1000 + region * 10 + net;
        phone(ph, sizeof ph);
        std::printf(";\r\nHost,%d,Net_%d_Gateway,%s,%s,%s,9600,%s\r\n", netno, netno,
                    places[pick(10)], names[pick(10)], ph, inet ? "CM,XA,IBN,INA:host.example.org,IVM:192.0.2.1:3141" : "CM,XA,IBN");
        ++lines;
        int nodes = 20 + pick(60);
        for (int node = 1; node <= nodes && lines < target; ++node) {
          phone(ph, sizeof ph);
          const char* kw = node % 25 == 1 ? "Hub" : (node % 37 == 0 ? "Hold" : "");
          std::printf("%s,%d,%s_BBS_%d,%s,%s,%s,%s,%s\r\n", kw, node, names[pick(10)], node, places[pick(10)],
                      names[pick(10)], ph, bauds[pick(4)], flags[pick(flag_count)]);
          ++lines;
        }
      }
    }
  }
  std::printf(";S end of list\r\n");
  return 0;
}
