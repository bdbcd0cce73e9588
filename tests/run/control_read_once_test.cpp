// A whole run reads its control file once, front to back: it is opened once
// and never sought, also when the own data behind DATA is followed by the
// FILES table. The data then comes from memory, and the table's lines keep
// their places in the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/stream.h"
#include "run/run_sequence.h"
#include "support/fault_env.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vx {
namespace {

using test::ScopedEnvVar;
using test::TempDir;

// What was done to the control file's streams.
struct ReadOnceCounts {
  long opens = 0;
  long seeks = 0;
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
    test::FaultEnv env(make_posix_env(&out, &err));
    const int status = run_vorlix(env, {"vorlix", dir.program("NET.CTL")});
    counts.opens = env.count(test::fault_on(test::FaultOp::Open, "NET.CTL"));
    counts.seeks = env.count(test::fault_on(test::FaultOp::Seek, "NET.CTL"));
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
