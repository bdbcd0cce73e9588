// A run with captured console streams, and helpers to split single lines.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "nodelist/entry_fields.h"
#include "nodelist/source.h"
#include "core/run_context.h"
#include "support/cpu_levels.h"

namespace vx::test {

class NodelistTest : public ::testing::Test {
 protected:
  // Splits a copy of text; the fields stay valid until the next split.
  Severity split(const std::string& text) {
    std::memset(line, 0, sizeof line);
    std::strncpy(line, text.c_str(), sizeof line - 1);
    kind = -99;
    number = -99;
    fault = split_entry(run.cfg, cpu, line, std::strlen(line), split_fields, kind, number, high_names);
    return fault.severity;
  }

  const EntryFields& fields() const { return split_fields; }
  // The message of the fault found last.
  const std::string& error() const { return fault.text; }

  // The published form of the split line.
  std::string published() {
    MemoryStream written;
    write_entry(split_fields, written, "", "");
    return written.data();
  }

  MemoryStream out{StreamMode::Binary};
  MemoryStream err{StreamMode::Binary};
  std::unique_ptr<Env> env = make_posix_env(&out, &err);
  vx::Run run{*env};
  // The processor level of the splits (a suite over the levels sets it).
  CpuLevel cpu = processor_level();
  char line[kLineBufferSize] = {};
  EntryFields split_fields;
  EntryFault fault;
  int kind = -99;
  int number = -99;
  unsigned high_names = 0;  // of the last split
};

// The same, a suite run at every processor level (VX_AT_EVERY_LEVEL).
class NodelistLevelTest : public NodelistTest, public ::testing::WithParamInterface<CpuLevel> {
 protected:
  void SetUp() override { cpu = GetParam(); }
};

}  // namespace vx::test
