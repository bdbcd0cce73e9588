// A control file whose reading fails part way: the run is ended with 254 and
// the reason, and nothing read before the failure is taken as the whole.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "config/control_file.h"
#include "config/control_reader.h"
#include "control_fixture.h"
#include "core/fatal.h"
#include "core/run_config.h"
#include "platform/stream.h"

namespace vx {
namespace {

// Gives its text, then fails as a disk that cannot be read further does.
class BrokenStream final : public Stream {
 public:
  explicit BrokenStream(std::string text) : text_(std::move(text)) {}
  int getc() override {
    if (pos_ < text_.size()) return static_cast<unsigned char>(text_[pos_++]);
    failed_ = true;
    return -1;
  }
  long long tell() override { return static_cast<long long>(pos_); }
  bool is_open() const override { return true; }
  bool error() const override { return failed_; }
  bool do_write(const char*, std::size_t) override { return false; }
  bool do_seek(long long) override { return false; }
  bool do_truncate(long long) override { return false; }
  bool do_flush() override { return true; }
  bool do_close() override { return true; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

using ControlReadErrorTest = test::ControlFileTest;

TEST_F(ControlReadErrorTest, StatementsCutShortEndTheRunWithTheReason) {
  run_.st.current_file_name = "NET.CTL";
  // Statements that the configuration checks would refuse (no OUTFILE).
  BrokenStream control("MAKE NETWORK 100 NET100.TXT\n");
  ControlReader reader(control);
  const Result<ControlEnd> end = read_control_file(statements(), reader);
  ASSERT_FALSE(end.ok());
  EXPECT_EQ(exit_status_of(end.status()), ExitStatus::kFileFault);
  EXPECT_EQ(end.status().message(), "Read error on \"NET.CTL\" -- input/output error");
  // What was read is not checked as if it were the whole configuration.
  EXPECT_EQ(err(), "");
}

TEST(ControlReadError, WhatFollowsTheStatementsCutShortEndsTheRun) {
  struct Case {
    const char* name;
    const char* text;  // from the line that ended the statements on
    ControlEnd end;
    const char* message;
  };
  const Case cases[] = {
      {"own data", "DATA\nHost,100,Net,Town,Op,1-2-3,300\n", ControlEnd::kData,
       "Read error on \"NET.CTL\" -- input/output error"},
      {"own data, then the table", "DATA\nHost,100,Net,Town,Op,1-2-3,300\nFILES\nHUB 5 H5\n", ControlEnd::kData,
       "Read error on the control file -- input/output error"},
      {"submission table", "FILES\nHUB 5 H5\n", ControlEnd::kFiles,
       "Read error on the control file -- input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrokenStream control(c.text);
    ControlReader reader(control);
    std::string line;
    bool too_long = false;
    ASSERT_TRUE(reader.next_line(line, kControlLineMax, too_long));
    RunState st;
    st.current_file_name = "NET.CTL";
    const Status rest = read_control_rest(st, reader, c.end);
    ASSERT_FALSE(rest.ok());
    EXPECT_EQ(exit_status_of(rest), ExitStatus::kFileFault);
    EXPECT_EQ(rest.message(), c.message);
  }
}

}  // namespace
}  // namespace vx
