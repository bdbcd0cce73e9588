// The run's module states, made and ended where their records are complete.
#include "core/run_context.h"

#include "merge/merge_state.h"
#include "msg/message_state.h"
#include "nodelist/hierarchy_state.h"

namespace vx {

Run::Run(Env& e)
    : hierarchy_state_(std::make_unique<HierarchyState>()),
      message_state_(std::make_unique<MessageWriter>()),
      merge_state_(std::make_unique<MergeState>()),
      env(e),
      hierarchy(*hierarchy_state_),
      messages(*message_state_),
      merge(*merge_state_) {}

Run::~Run() = default;

}  // namespace vx
