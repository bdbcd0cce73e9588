// One run: its settings, its shared state and the state of each module.
#pragma once

#include <memory>

#include "core/entry_state.h"
#include "core/run_config.h"
#include "core/run_summary.h"
#include "platform/env.h"

namespace vx {

// Each module keeps its state record in its own folder; the run holds one of
// each, complete only where the module's header is included.
struct HierarchyState;
struct MessageWriter;
struct MergeState;

struct Run {
  // Defined in run/run_context.cpp, where the module states are complete.
  explicit Run(Env& e);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

 private:
  std::unique_ptr<HierarchyState> hierarchy_state_;
  std::unique_ptr<MessageWriter> message_state_;
  std::unique_ptr<MergeState> merge_state_;

 public:
  Env& env;
  RunConfig cfg;
  RunState st;
  HierarchyState& hierarchy;  // duplicate-number stack and translation phones
  MessageWriter& messages;    // message header, number and open message
  MergeState& merge;          // the merge streams
  RunSummary summary;         // what the run did, for its summary and report

  // The console (see Console: its failures are not the run's).
  Console out() { return Console(env.out()); }
  Console err() { return Console(env.err()); }
};

}  // namespace vx
