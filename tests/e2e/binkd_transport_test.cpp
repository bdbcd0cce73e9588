// Two coordinators and two real binkd mailers on this machine: the net
// coordinator's run queues its segment in its outbound, its binkd delivers it
// to the region coordinator's binkd, and the region coordinator's run finds
// it in its upload directory (that binkd's inbound) and publishes it.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/e2e_fixture.h"

namespace vx::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string binkd_program() {
  const std::string found = host_program("binkd");
  if (found != "binkd") return found;
  return fs::exists("/usr/sbin/binkd") ? "/usr/sbin/binkd" : "";
}

// A TCP port on the loopback address that nothing listens on right now.
int free_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// A binkd process in a process group of its own, ended with everything it
// started when the object goes, whichever way the test leaves.
class Mailer {
 public:
  Mailer(const std::string& program, const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test program
      int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = ::open("/dev/null", O_RDONLY);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (pid_ > 0) ::setpgid(pid_, pid_);
  }
  ~Mailer() { stop(); }
  Mailer(const Mailer&) = delete;
  Mailer& operator=(const Mailer&) = delete;

  bool started() const { return pid_ > 0; }

  // Waits for the program to end by itself; its exit status, -1 on time-out.
  int wait(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (pid_ > 0 && Clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ::kill(-pid_, SIGKILL);  // whatever it left running in its group
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    const auto end = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0 && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, &status, WNOHANG);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

std::string read_log(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec) ? test::read_file(path) : std::string();
}

std::string binkd_config(const std::string& root, const std::string& address, int listen,
                         const std::string& peer) {
  return "domain fidonet " + root + "/outbound 1\n"
         "address " + address + "@fidonet\n"
         "sysname \"Vorlix test\"\nsysop \"Test Op\"\nlocation \"Loopback\"\n"
         "nodeinfo 115200,TCP,BINKP\n"
         "inbound " + root + "/in\n"
         "inbound-nonsecure " + root + "/in\n"
         "log " + root + "/binkd.log\nloglevel 4\nconlog 4\n"
         "iport " + std::to_string(listen) + "\n"
         "try 1\n" + peer;
}

class BinkdTransport : public ::testing::Test {
 protected:
  test::ProcessResult vorlix(const std::string& where, const std::string& now = kNow) {
    return test::run_process(test::vorlix_binary(), {"NET.CTL"}, dir.host(where),
                             {{"VORLIX_DRIVE_C", dir.path().string()}, {"VORLIX_NOW", now}, {"TZ", "UTC"}});
  }
  test::TempDir dir;
};

TEST_F(BinkdTransport, NetSegmentTravelsToTheRegionThroughTwoMailers) {
  const std::string binkd = binkd_program();
  if (binkd.empty()) GTEST_SKIP() << "binkd is not installed (scripts/deps.sh test installs it)";
  const auto started = Clock::now();
  for (const char* d : {"net/master", "net/out", "net/outbound", "net/in", "reg/master", "reg/out",
                        "reg/outbound", "reg/in"})
    dir.mkdir(d);

  // Net 100 publishes its segment as a ZIP archive under lower-case names
  // and queues it, crash, for its region coordinator 1:10/0.
  dir.write("net/NET.CTL",
            "MAKE NETWORK 100\nNETADDRESS 1:100/0\nPUBLISH FRIDAY\nMASTER MASTER\nOUTPATH OUT\n"
            "OUTFILE NET100\nTHRESHOLD 100\nNAMES LOWER\nARCHIVER ZIP\nSUBMIT 1:10/0 CRASH\n"
            "OUTBOUND OUTBOUND\n"
            "DATA\nHost,100,Net_100,Somewhere,Net Op,1-234-567-100,9600,CM\n"
            ",1,Node_1,Somewhere,Op,1-234-567-101,2400\n,2,Node_2,Elsewhere,Op,1-234-567-102,2400\n");
  const auto net = vorlix("net");
  ASSERT_EQ(net.status, 0) << net.out << net.err;
  ASSERT_TRUE(dir.exists("net/out/net100.z77"));
  ASSERT_EQ(dir.read("net/outbound/000a0000.clo"), dir.host("net/out/net100.z77") + "\n");

  const int net_port = free_port();
  // A port let go is free again at once: the second is asked for until it
  // is another.
  int reg_port = free_port();
  for (int tries = 0; reg_port == net_port && tries < 100; ++tries) reg_port = free_port();
  ASSERT_GT(net_port, 0);
  ASSERT_GT(reg_port, 0);
  ASSERT_NE(net_port, reg_port);
  dir.write("net/binkd.cfg", binkd_config(dir.host("net"), "1:100/0", net_port,
                                          "node 1:10/0@fidonet 127.0.0.1:" + std::to_string(reg_port) + " -\n"));
  dir.write("reg/binkd.cfg", binkd_config(dir.host("reg"), "1:10/0", reg_port, "node 1:100/0@fidonet - -\n"));

  {
    // The region's mailer listens; the net's mailer calls, sends what its
    // outbound holds and ends once the queue is empty.
    Mailer region(binkd, {"-s", dir.host("reg/binkd.cfg")}, dir.host("reg/binkd.out"));
    ASSERT_TRUE(region.started());
    const auto listening = Clock::now() + std::chrono::seconds(10);
    while (read_log(dir.host("reg/binkd.out")).find("listen") == std::string::npos &&
           Clock::now() < listening)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Mailer caller(binkd, {"-p", "-c", dir.host("net/binkd.cfg")}, dir.host("net/binkd.out"));
    ASSERT_TRUE(caller.started());
    EXPECT_EQ(caller.wait(std::chrono::seconds(30)), 0) << read_log(dir.host("net/binkd.out"));
    const auto delivered = Clock::now() + std::chrono::seconds(10);
    while (!dir.exists("reg/in/net100.z77") && Clock::now() < delivered)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(dir.exists("reg/in/net100.z77"))
        << read_log(dir.host("net/binkd.out")) << read_log(dir.host("reg/binkd.out"));
  }
  EXPECT_EQ(dir.read("reg/in/net100.z77"), dir.read("net/out/net100.z77"));

  // Region 10 finds the delivered archive in its upload directory, unpacks
  // it, checks the segment and publishes it in the region's list.
  dir.write("reg/NET.CTL",
            "MAKE REGION 10\nNETADDRESS 1:10/0\nPUBLISH FRIDAY\nMASTER MASTER\nUPLOADS IN\nOUTPATH OUT\n"
            "OUTFILE REGION10\n"
            "DATA\nRegion,10,Region_Ten,Somewhere,Reg Op,1-234-567-010,9600,CM\n"
            "FILES\nNETWORK 100 NET100\n");
  const auto region = vorlix("reg");
  ASSERT_EQ(region.status, 0) << region.out << region.err;
  EXPECT_NE(region.out.find("Attempting to unpack archive \"" + dir.host("reg/in/net100.z77") + "\""), std::string::npos)
      << region.out;
  EXPECT_NE(region.out.find("Processing Network   100 -- file " + dir.host("reg/in/net100.077")), std::string::npos)
      << region.out;
  const std::string list = dir.read("reg/out/REGION10.077");
  EXPECT_NE(list.find("\r\nHost,100,Net_100,Somewhere,Net_Op,1-234-567-100,9600,CM\r\n"
                      ",1,Node_1,Somewhere,Op,1-234-567-101,2400,\r\n"
                      ",2,Node_2,Elsewhere,Op,1-234-567-102,2400,\r\n"),
            std::string::npos)
      << list;
  EXPECT_EQ(dir.read("reg/master/NET100.077"), dir.read("net/out/net100.077"));
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(60));
}

}  // namespace
}  // namespace vx::e2e
