// A run with captured console streams, and helpers to split single lines.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "nodelist/entry_fields.h"
#include "nodelist/source.h"
#include "core/run_context.h"

namespace vx::test {

class NodelistTest : public ::testing::Test {
 protected:
  // Splits a copy of text; the fields stay valid until the next split.
  int split(const std::string& text) {
    std::memset(line, 0, sizeof line);
    std::strncpy(line, text.c_str(), sizeof line - 1);
    kind = -99;
    number = -99;
    return split_entry(run, line, kind, number);
  }

  const EntryFields& fields() const { return run.entry.fields; }
  const std::string& error() const { return run.entry.error_text; }

  // The published form of the split line.
  std::string published() {
    MemoryStream out;
    write_entry(run, out, "", "", nullptr);
    return out.data();
  }

  MemoryStream out{StreamMode::Binary};
  MemoryStream err{StreamMode::Binary};
  std::unique_ptr<Env> env = make_posix_env(&out, &err);
  vx::Run run{*env};
  char line[kLineBufferSize] = {};
  int kind = -99;
  int number = -99;
};

}  // namespace vx::test
