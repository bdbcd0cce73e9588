// Whole runs in which this host fails: the fault is never blamed on the
// submitter (the upload stays, no notice, 254), a step that cannot read or
// seek never passes for one that worked, a log cut short does not pass
// unnoticed, and what a killed unpacking left is taken up by the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/archiver.h"
#include "platform/env_wrapper.h"
#include "platform/stream.h"
#include "run/run_sequence.h"
#include "support/process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/zip_maker.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnvVar;
using test::TempDir;

constexpr const char* kHostFaultWeek = "953121600";  // Wednesday 15 March 2000: issue 077
const std::string kHostFaultHub500 =
    "Hub,500,Hub_500,There,Hub_Op,1-234-567-500,9600,CM\r\n,501,Node_501,There,Op,1-234-567-501,2400,\r\n";

// A stream that hands every call on, but for the ones a test breaks.
class HostFaultStream final : public Stream {
 public:
  HostFaultStream(std::unique_ptr<Stream> inner, bool fail_seek, bool fail_write)
      : inner_(std::move(inner)), fail_seek_(fail_seek), fail_write_(fail_write) {}
  int getc() override { return inner_->getc(); }
  bool gets(char* buf, int n) override { return inner_->gets(buf, n); }
  bool do_write(const char* data, std::size_t len) override {
    if (fail_write_) return broken();
    return inner_->write(data, len);
  }
  long long tell() override { return inner_->tell(); }
  bool do_seek(long long pos) override { return fail_seek_ ? broken() : inner_->seek(pos); }
  bool do_truncate(long long pos) override { return inner_->truncate(pos); }
  bool do_flush() override { return !failed_ && inner_->flush(); }
  bool do_close() override { return inner_->close() && !failed_; }
  bool is_open() const override { return inner_->is_open(); }
  bool error() const override { return failed_ || inner_->error(); }
  std::string error_text() const override { return failed_ ? std::strerror(EIO) : inner_->error_text(); }

 private:
  bool broken() {
    failed_ = true;
    return false;
  }
  std::unique_ptr<Stream> inner_;
  bool fail_seek_;
  bool fail_write_;
  bool failed_ = false;
};

// The host's environment with the faults a test asks for, chosen by the
// end of the path (letter case ignored).
class HostFaultEnv final : public EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  std::string fail_open;    // open fails (EIO)
  std::string fail_seek;    // seeks on the stream fail
  std::string fail_write;   // writes on the stream fail
  bool unzip_host_fault = false;
  bool unarc_host_fault = false;

  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode,
                               Status* why = nullptr) override {
    if (matches(path, fail_open)) {
      if (why != nullptr) *why = Status::io_error(std::strerror(EIO));
      return nullptr;
    }
    std::unique_ptr<Stream> s = EnvWrapper::open(path, access, mode, why);
    if (!s || (!matches(path, fail_seek) && !matches(path, fail_write))) return s;
    return std::make_unique<HostFaultStream>(std::move(s), matches(path, fail_seek), matches(path, fail_write));
  }
  bool unpack_zip(const std::string& archive, const std::string& dir, const std::string& pattern,
                  std::string* why, std::string* host_fault) override {
    if (!unzip_host_fault) return EnvWrapper::unpack_zip(archive, dir, pattern, why, host_fault);
    *why = "It cannot be unpacked here.";
    *host_fault = "cannot write HUB500.077 -- No space left on device";
    return false;
  }
  int run_program(const std::string& program, const std::vector<std::string>& args) override {
    if (unarc_host_fault && program == "ARC" && !args.empty() && args[0] == "EW") {
      host_reason_ = "cannot make a directory in UP -- No space left on device";
      return UNPACK_LOCAL_FAULT;
    }
    return EnvWrapper::run_program(program, args);
  }

 private:
  static bool matches(const std::string& path, const std::string& end) {
    if (end.empty() || path.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(path[path.size() - end.size() + i])) !=
          std::toupper(static_cast<unsigned char>(end[i])))
        return false;
    return true;
  }
  std::string host_reason_;
};

class HostFaultRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"MASTER", "UP", "BAD", "OUT", "MSG"}) dir.mkdir(d);
  }
  void write_control(const std::string& extra = "", const std::string& data_tail = "") {
    dir.write("NET.CTL", "MAKE NETWORK 100\nNETADDRESS 1:100/0\nPUBLISH FRIDAY\nMASTER " + dir.program("MASTER") +
                             "\nUPLOADS " + dir.program("UP") + "\nBADFILES " + dir.program("BAD") + "\nOUTPATH " +
                             dir.program("OUT") + "\nOUTFILE NODELIST\nMESSAGES " + dir.program("MSG") +
                             "\nNOTIFY RECEIPT\n" + extra +
                             "DATA\nHost,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\n" + data_tail +
                             "FILES\nHUB 500 HUB500\n");
  }
  int run(const std::function<void(HostFaultEnv&)>& arm = {}) {
    out.take();
    err.take();
    HostFaultEnv env(make_posix_env(&out, &err));
    if (arm) arm(env);
    return run_vorlix(env, {"vorlix", dir.program("NET.CTL")});
  }
  std::vector<std::string> names(const std::string& sub) const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir.path() / sub)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  TempDir dir;
  ScopedEnvVar tz_{"TZ", "UTC"};
  ScopedEnvVar arc_{"VORLIX_ARC", std::nullopt};
  ScopedEnvVar drive_{"VORLIX_DRIVE_C", std::nullopt};
  ScopedEnvVar now_{"VORLIX_NOW", kHostFaultWeek};
  MemoryStream out;
  MemoryStream err;
};

// Unpacking fails for this host (no room, say): 254 with the file and the
// reason, the archive where it was, nothing filed as rejected, no notice.
TEST_F(HostFaultRun, UnpackingFaultOfThisHostKeepsTheUploadAndEndsWith254) {
  write_control();
  const std::string zip = test::make_zip({{"HUB500.077", kHostFaultHub500}});
  dir.write("UP/HUB500.Z77", zip);
  EXPECT_EQ(run([](HostFaultEnv& e) { e.unzip_host_fault = true; }), 254) << out.data() << err.data();
  EXPECT_NE(err.data().find("HUB500.Z77"), std::string::npos) << err.data();
  EXPECT_NE(err.data().find("No space left on device"), std::string::npos) << err.data();
  EXPECT_EQ(names("UP"), std::vector<std::string>{"HUB500.Z77"});
  EXPECT_EQ(dir.read("UP/HUB500.Z77"), zip);
  EXPECT_TRUE(names("BAD").empty());
  EXPECT_TRUE(names("MSG").empty());
  EXPECT_EQ(err.data().find("Please resubmit"), std::string::npos);

  // The same through "ARC".
  fs::remove(dir.path() / "UP/HUB500.Z77");
  dir.write("UP/HUB500.A77", "an ARC archive");
  EXPECT_EQ(run([](HostFaultEnv& e) { e.unarc_host_fault = true; }), 254) << out.data() << err.data();
  EXPECT_NE(err.data().find("HUB500.A77"), std::string::npos) << err.data();
  EXPECT_EQ(names("UP"), std::vector<std::string>{"HUB500.A77"});
  EXPECT_TRUE(names("BAD").empty());
  EXPECT_TRUE(names("MSG").empty());

  // Once the host is well again the upload is taken.
  fs::remove(dir.path() / "UP/HUB500.A77");
  dir.write("UP/HUB500.Z77", zip);
  EXPECT_EQ(run(), 0) << out.data() << err.data();
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kHostFaultHub500);
}

// An ARC archive holding the segment twice is the submitter's to mend: it
// is filed as rejected and the submitter told why.
TEST_F(HostFaultRun, ArcArchiveWithANameTwiceIsRejected) {
  write_control();
  dir.mkdir("PACK");
  dir.write("PACK/HUB500.077", kHostFaultHub500);
  ASSERT_EQ(test::run_process("/usr/bin/arc", {"a", dir.host("PACK/ONE.ARC"), "HUB500.077"}, dir.host("PACK")).status, 0);
  dir.write("PACK/HUB500.077", "Hub,500,Hub_500,Elsewhere,Hub_Op,1-234-567-500,9600,CM\r\n");
  ASSERT_EQ(test::run_process("/usr/bin/arc", {"a", dir.host("PACK/TWO.ARC"), "HUB500.077"}, dir.host("PACK")).status, 0);
  std::string one = dir.read("PACK/ONE.ARC");
  one.resize(one.size() - 2);
  dir.write("UP/HUB500.A77", one + dir.read("PACK/TWO.ARC"));
  EXPECT_EQ(run(), 2) << out.data() << err.data();
  EXPECT_EQ(names("BAD"), std::vector<std::string>{"HUB500.A77"});
  EXPECT_NE(err.data().find("It holds a file name twice."), std::string::npos) << err.data();
  EXPECT_TRUE(names("UP").empty());
  EXPECT_FALSE(dir.exists("MASTER/HUB500.077"));
}

// A run killed while it moved an unpacked file out of its private
// directory left the file with a second name there, and the directory
// itself: the next run clears the directory and takes the file.
TEST_F(HostFaultRun, KilledUnpackingIsTakenUpByTheNextRun) {
  write_control();
  dir.mkdir("UP/.vorlix-unpack-Xy12Zq");
  dir.mkdir("UP/.vorlix-unpack-Xy12Zq/FILES");
  dir.write("UP/.vorlix-unpack-Xy12Zq/FILES/HUB500.077", kHostFaultHub500);
  dir.write("UP/.vorlix-unpack-Xy12Zq/FILES/JUNK.BIN", std::string(200000, 'j'));
  fs::create_hard_link(dir.path() / "UP/.vorlix-unpack-Xy12Zq/FILES/HUB500.077", dir.path() / "UP/HUB500.077");
  EXPECT_EQ(run(), 0) << out.data() << err.data();
  EXPECT_EQ(err.data().find("a link to a file elsewhere"), std::string::npos) << err.data();
  EXPECT_EQ(dir.read("MASTER/HUB500.077"), kHostFaultHub500);
  EXPECT_TRUE(names("UP").empty());
}

// An inserted text that is there but cannot be read is not left out
// without a word; one that is not there still is.
TEST_F(HostFaultRun, UnreadableInsertedTextEndsWith254) {
  write_control("COPYRIGHT CPYRIGHT.TXT\nPROLOG PROLOG.TXT\nEPILOG EPILOG.TXT\n");
  dir.write("MASTER/PROLOG.TXT", "Prolog\n");
  dir.write("MASTER/EPILOG.TXT", "Epilog\n");
  EXPECT_EQ(run(), 0) << out.data() << err.data();  // no copyright text: left out

  dir.mkdir("MASTER/CPYRIGHT.TXT");  // there, but no file to read
  EXPECT_EQ(run(), 254) << out.data() << err.data();
  EXPECT_NE(err.data().find("CPYRIGHT.TXT"), std::string::npos) << err.data();
  fs::remove(dir.path() / "MASTER/CPYRIGHT.TXT");

  for (const char* text : {"PROLOG.TXT", "EPILOG.TXT"}) {
    EXPECT_EQ(run([&](HostFaultEnv& e) { e.fail_open = text; }), 254) << text << out.data();
    EXPECT_NE(err.data().find(text), std::string::npos) << err.data();
    EXPECT_NE(err.data().find("Input/output error"), std::string::npos) << err.data();
  }
}

// A seek that fails is never passed over: on the control file the table
// would go unread, on the list a rejected file's lines would stay in it.
TEST_F(HostFaultRun, FailedSeeksEndWith254) {
  write_control();
  dir.write("UP/HUB500.077", "Hub,501,Wrong_Number,There,Op,1-234-567-500,9600,CM\r\n");
  EXPECT_EQ(run([](HostFaultEnv& e) { e.fail_seek = "NET.CTL"; }), 254) << out.data() << err.data();
  EXPECT_EQ(run([](HostFaultEnv& e) { e.fail_seek = "NODELIST.$$$"; }), 254) << out.data() << err.data();
  EXPECT_FALSE(dir.exists("OUT/NODELIST.077"));
  EXPECT_EQ(run(), 2) << out.data() << err.data();  // rejected, once the host is well
}

// A log that cannot be written: said on standard error, and the run does
// not end as a clean one.
TEST_F(HostFaultRun, LogWriteErrorIsReportedAndFailsTheRun) {
  dir.mkdir("LOG");
  write_control("LOGFILE " + dir.program("LOG") + "\\vorlix.log\n");
  EXPECT_EQ(run(), 0) << out.data() << err.data();
  EXPECT_NE(dir.read("LOG/vorlix.log").find("Exit status 0"), std::string::npos);
  const int status = run([](HostFaultEnv& e) { e.fail_write = "vorlix.log"; });
  EXPECT_NE(status, 0);
  EXPECT_NE(err.data().find("vorlix.log"), std::string::npos) << err.data();
  EXPECT_NE(err.data().find("Input/output error"), std::string::npos) << err.data();
}

}  // namespace
}  // namespace vx
