// One run: its settings, its shared state and the state of each module.
#pragma once

#include "core/entry_state.h"
#include "core/hierarchy_state.h"
#include "core/merge_state.h"
#include "core/message_state.h"
#include "core/run_config.h"
#include "core/run_summary.h"
#include "platform/env.h"

namespace vx {

struct Run {
  explicit Run(Env& e) : env(e) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Env& env;
  RunConfig cfg;
  RunState st;
  HierarchyState hierarchy;  // duplicate-number stack and translation phones
  MessageWriter messages;    // message header, number and open message
  MergeState merge;          // the merge streams
  RunSummary summary;        // what the run did, for its summary and report

  // The console (see Console: its failures are not the run's).
  Console out() { return Console(env.out()); }
  Console err() { return Console(env.err()); }
};

}  // namespace vx
