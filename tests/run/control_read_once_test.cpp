// A whole run reads its control file once, front to back: it is opened once
// and never sought, also when the own data behind DATA is followed by the
// FILES table. The data then comes from memory, and the table's lines keep
// their places in the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/env_wrapper.h"
#include "platform/stream.h"
#include "run/run_sequence.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

using test::ScopedEnvVar;
using test::TempDir;

// Counts what is done to the streams of one file.
struct ReadOnceCounts {
  int opens = 0;
  int seeks = 0;
  int reads_after_end = 0;
};

class ReadOnceStream final : public Stream {
 public:
  ReadOnceStream(std::unique_ptr<Stream> inner, ReadOnceCounts& counts) : inner_(std::move(inner)), counts_(counts) {}
  int getc() override {
    if (at_end_) ++counts_.reads_after_end;
    const int c = inner_->getc();
    if (c < 0) at_end_ = true;
    return c;
  }
  bool write(const char* data, std::size_t len) override { return inner_->write(data, len); }
  long long tell() override { return inner_->tell(); }
  bool seek(long long pos) override {
    ++counts_.seeks;
    at_end_ = false;
    return inner_->seek(pos);
  }
  bool truncate(long long pos) override { return inner_->truncate(pos); }
  bool flush() override { return inner_->flush(); }
  bool close() override { return inner_->close(); }
  bool is_open() const override { return inner_->is_open(); }
  bool error() const override { return inner_->error(); }
  std::string error_text() const override { return inner_->error_text(); }

 private:
  std::unique_ptr<Stream> inner_;
  ReadOnceCounts& counts_;
  bool at_end_ = false;
};

// Watches the streams of the file whose name ends in watched.
class ReadOnceEnv final : public EnvWrapper {
 public:
  ReadOnceEnv(std::unique_ptr<Env> target, std::string watched)
      : EnvWrapper(std::move(target)), watched_(std::move(watched)) {}
  std::unique_ptr<Stream> open(const std::string& path, Access access, StreamMode mode) override {
    std::unique_ptr<Stream> s = EnvWrapper::open(path, access, mode);
    if (path.size() < watched_.size() || path.compare(path.size() - watched_.size(), watched_.size(), watched_) != 0)
      return s;
    ++counts.opens;
    if (!s) return s;
    return std::make_unique<ReadOnceStream>(std::move(s), counts);
  }
  ReadOnceCounts counts;

 private:
  std::string watched_;
};

class ControlReadOnce : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"MASTER", "UP", "BAD", "OUT"}) dir.mkdir(d);
  }
  std::string statements() const {
    return "MAKE NETWORK 100\nNETADDRESS 1:100/0\nPUBLISH FRIDAY\nMASTER " + dir.program("MASTER") + "\nUPLOADS " +
           dir.program("UP") + "\nBADFILES " + dir.program("BAD") + "\nOUTPATH " + dir.program("OUT") +
           "\nOUTFILE NODELIST\n";
  }
  int run(ReadOnceCounts& counts) {
    ReadOnceEnv env(make_posix_env(&out, &err), "NET.CTL");
    const int status = run_vorlix(env, {"vorlix", dir.program("NET.CTL")});
    counts = env.counts;
    return status;
  }

  TempDir dir;
  ScopedEnvVar tz_{"TZ", "UTC"};
  ScopedEnvVar arc_{"VORLIX_ARC", std::nullopt};
  ScopedEnvVar drive_{"VORLIX_DRIVE_C", std::nullopt};
  ScopedEnvVar now_{"VORLIX_NOW", "953121600"};  // Wednesday 15 March 2000: issue 077
  MemoryStream out;
  MemoryStream err;
};

TEST_F(ControlReadOnce, DataAndTableFromOneReading) {
  dir.write("NET.CTL", statements() +
                           "DATA\n"
                           "; the own segment\n"
                           "Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\n"
                           ",1,Node_1,Here,Op,1-234-567-891,9600\n"
                           "Files\n"
                           "HUB 500 HUB500\n");
  dir.write("UP/HUB500.077", "Hub,500,Hub_500,There,Hub_Op,1-234-567-500,9600,CM\r\n");
  ReadOnceCounts counts;
  ASSERT_EQ(run(counts), 0) << out.data() << err.data();
  EXPECT_EQ(counts.opens, 1);
  EXPECT_EQ(counts.seeks, 0);
  EXPECT_EQ(counts.reads_after_end, 0);
  const std::string list = dir.read("OUT/NODELIST.077");
  EXPECT_NE(list.find("Host,100,Net_100,Somewhere,Sys_Op,1-234-567-890,9600,CM\r\n,1,Node_1,Here,Op,1-234-567-891,9600,\r\n"
                      "Hub,500,Hub_500,There,Hub_Op,1-234-567-500,9600,CM\r\n"),
            std::string::npos)
      << list;
  EXPECT_TRUE(dir.exists("MASTER/HUB500.077"));
}

// Behind the data a faulty table line is named by its place in the file,
// before anything else is done.
TEST_F(ControlReadOnce, TableFaultBehindTheDataNamesItsLine) {
  const std::string text = statements() +
                           "DATA\n"
                           "Host,100,Net_100,Somewhere,Sys Op,1-234-567-890,9600,CM\n"
                           "; FILES in a comment does not end the data\n"
                           "\n"
                           "  files ; the table\n"
                           "HUB 500 HUB500\n"
                           "HUB -5 HUB5\n";
  dir.write("NET.CTL", text);
  ReadOnceCounts counts;
  EXPECT_EQ(run(counts), 255);
  EXPECT_NE(err.data().find("NET.CTL:15: HUB -5 HUB5\n -- \"-5\" is invalid list number"), std::string::npos)
      << err.data();
  EXPECT_EQ(counts.opens, 1);
  EXPECT_EQ(counts.seeks, 0);
  EXPECT_FALSE(dir.exists("OUT/NODELIST.077"));
}

}  // namespace
}  // namespace vx
