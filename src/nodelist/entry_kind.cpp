#include "nodelist/entry_kind.h"

namespace vx {

const char* const list_type_names[6] = {"", "Zone", "Region", "Network", "Hub", "Node"};

int level_of_kind(int kind) {
  // GLOBAL ZONE | REGION HOST | HUB NODE OGATE PVT DOWN HOLD | POINT
  static constexpr int kLevels[] = {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 3};
  if (kind < ENTRY_GLOBAL || kind > ENTRY_POINT) return 127;
  return kLevels[kind];
}

}  // namespace vx
